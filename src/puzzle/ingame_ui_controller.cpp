/*
 * Runs the in-game screen: it shows the board, clue and answer buttons, turns taps, keys and hints
 * into engine calls, and plays the result effect and the mission count-down. The constructor binds
 * the scene's nodes and builds the boards, then Awake connects the buttons and registers with the
 * engine. Static calls act on the one controller in singleton and do nothing without it. A letter
 * normally goes through PressAnswer to Engine::InputAnswer; once a word is judged, Co_ShowResult
 * holds the effect for a second and then calls the engine back to move on or revert. The time left
 * is kept outside the count-down routine, so leaving the exit question can resume it.
 */
#include "puzzle/ingame_ui_controller.h"

#include <cmath>

#include <fmt/format.h>

#include "app/app_common.h"
#include "app/wordlace.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "data/wl_user.h"
#include "platform/advertising.h"
#include "platform/app_control.h"
#include "platform/button.h"
#include "platform/frame_clock.h"
#include "platform/grid_layout.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/link_opener.h"
#include "platform/logger.h"
#include "platform/node.h"
#include "platform/scene_file.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "puzzle/board.h"
#include "puzzle/engine.h"
#include "puzzle/play_data.h"
#include "ui/popup_alert.h"
#include "ui/popup_confirm.h"
#include "ui/popup_manager.h"
#include "ui/sound_manager.h"
#include "ui/wl_sound_manager.h"

namespace InGame {

using Platform::Vector2;
using VornUtil::ExtensionMethod;

namespace {

// SetStage replaces this start of a level file name with the shorter season label.
constexpr const char* kLevelPrefix = "text/level/season1_";
constexpr int kTabs = 5;
constexpr float kTimerBelowTab = -38;
constexpr Vector2 kLetterRaised{0, 15};
// The answer panel slides up from here to kPanelRest after a solved word.
constexpr Vector2 kPanelHidden{0, -240};
constexpr Vector2 kPanelRest{0, 10};
constexpr float kPanelSlideSeconds = 0.3f;
constexpr float kResultSeconds = 1;
constexpr float kBackToTitleSeconds = 0.35f;
// Shorter than kResultSeconds, so the board normally rests again before the wrong entries are
// taken back.
constexpr float kShakeSeconds = 0.4f;
constexpr float kShakeUnits = 14;
// Over 0.4 s this makes 24 radians, a little under four full swings.
constexpr float kShakeSpeed = 60;  // radians a second

// Accepts null, so a node absent from the scene costs its display and nothing more.
void SetActive(Platform::Node* node, bool active) {
    if (node) node->SetActive(active);
}

// Switches the whole node of a component, children included, and likewise accepts null.
template <typename T>
void SetShown(T* component, bool shown) {
    if (component) component->node()->SetActive(shown);
}

// The board prefab of each board, by its rows.
constexpr int kBoardRows[] = {5, 7, 9, 10};

} // namespace

// Gathers the scene's nodes and builds all four boards up front, hidden. The lists of labels and
// images run parallel to the tabs and buttons, and a missing part is stored as null so that the
// indexes still match.
UIController::UIController(Platform::SceneBinder& binder) {
    BIND_FIELD(binder, m_RevertBtnObj);
    BIND_FIELD(binder, m_AnswerButtons);
    BIND_FIELD(binder, m_ResultSuccess);
    BIND_FIELD(binder, m_ResultFail);
    BIND_FIELD(binder, m_HintCount);
    BIND_FIELD(binder, m_Tabs);
    BIND_FIELD(binder, m_TabLabels);
    BIND_FIELD(binder, m_DebugText);
    BIND_FIELD(binder, m_Question);
    BIND_FIELD(binder, m_PlayGround);
    BIND_FIELD(binder, m_AnswerBottomRT);
    BIND_FIELD(binder, m_MissionTimer);
    binder.Bind("OnHint", m_HintButton);
    binder.Bind("Undo", m_UndoButton);
    binder.Bind("OnExit", m_ExitButton);
    binder.Bind("OnReport", m_ReportButton);

    // Each tab's on look, and each button's letter label, live under the tab and the button.
    for (Platform::Node* tab : m_Tabs) {
        Platform::Node* on = tab ? tab->Find("On") : nullptr;
        m_Tab_OnImgs.push_back(on ? on->GetComponent<Platform::Image>() : nullptr);
        if (!on) Debug::LogErrorf("Scene '{}': the tab '{}' has no 'On' image", binder.sceneName(), tab ? tab->Path() : "");
    }
    for (Platform::Button* button : m_AnswerButtons) {
        Platform::Node* label = button ? button->node()->FindDescendant("Letter") : nullptr;
        m_AnswerText.push_back(label ? label->GetComponent<Platform::Text>() : nullptr);
        if (!label) Debug::LogErrorf("Scene '{}': an answer button has no 'Letter' label", binder.sceneName());
    }

    // Without a play ground there are no boards, and SetStage then returns null.
    if (m_PlayGround) {
        Base** boards[] = {&m_5x5, &m_7x7, &m_9x9, &m_10x10};
        Platform::Node** layers[] = {&m_5x5_Text, &m_7x7_Text, &m_9x9_Text, &m_10x10_Text};
        // The boards are drawn for 700 units; they fill the play ground's width.
        const float scale = m_PlayGround->rect().width / 700.0f;
        // The order here must match kBoardRows and the values of EBASE_CNT, because SetStage uses
        // one index for all of them.
        for (size_t i = 0; i < std::size(kBoardRows); ++i) {
            const std::string name = fmt::format("m_{0}x{0}", kBoardRows[i]);
            *boards[i] = Base::Instantiate(*m_PlayGround, kBoardRows[i], name);
            if (!*boards[i]) continue;
            Platform::Node* board = (*boards[i])->node();
            // A play ground 1,050 units wide gives a scale of 1.5.
            board->SetLocalScale({scale, scale});
            *layers[i] = board->Find("Labels");
            // SetStage shows the one board a stage needs.
            board->SetActive(false);
        }
        // The boards were added after the result pictures; the pictures go back on top.
        if (m_ResultSuccess) m_ResultSuccess->node()->SetAsLastSibling();
        if (m_ResultFail) m_ResultFail->node()->SetAsLastSibling();
    }
}

// The singleton is set first and the engine is told last, so a call from the engine finds a
// controller with its buttons already connected.
void UIController::Awake() {
    singleton = this;
    AssignObj();
    for (size_t i = 0; i < m_AnswerButtons.size(); ++i) {
        // The lambda keeps the button pointer itself; OnAnswerButton looks up its index when it is
        // pressed.
        Platform::Button* button = m_AnswerButtons[i];
        if (button) button->onClick.AddListener([this, button] { OnAnswerButton(button); });
    }
    if (m_HintButton) m_HintButton->onClick.AddListener([this] { OnHint(); });
    if (m_UndoButton) m_UndoButton->onClick.AddListener([this] { Undo(); });
    if (m_ExitButton) m_ExitButton->onClick.AddListener([this] { OnExit(); });
    if (m_ReportButton) m_ReportButton->onClick.AddListener([this] { OnReport(); });
    if (m_DebugText) m_DebugText->node()->SetActive(false);
    SetShown(m_ResultSuccess, false);
    SetShown(m_ResultFail, false);
    SetShown(m_MissionTimer, false);
    Engine::SetScreen(&engineView_);
}

// Takes the singleton again, so the controller enabled last is the one the static calls reach. The
// hint count is refreshed because it may have changed while the screen was hidden.
void UIController::OnEnable() {
    singleton = this;
    if (App::AppCommon* app = App::AppCommon::instance()) app->HideAdBanner();
    RefreshText();
}

void UIController::OnDestroy() {
    // If another controller has taken over, its singleton, board and engine registration must stay
    // untouched.
    if (singleton != this) return;
    singleton = nullptr;
    _currentBase = nullptr;
    // The engine holds a plain pointer to this controller's view, so it must let go before the
    // controller is gone.
    Engine::SetScreen(nullptr);
}

// Relies on the child order in the scene: child 0 of a button is its off picture, child 1 its on
// picture. The lists are cleared first, so a repeated call does not double them.
void UIController::AssignObj() {
    m_AnswerButtonsOff.clear();
    m_AnswerButtonsOn.clear();
    for (Platform::Button* button : m_AnswerButtons) {
        Platform::Node* n = button ? button->node() : nullptr;
        Platform::Node* off = n ? n->GetChild(0) : nullptr;
        Platform::Node* on = n ? n->GetChild(1) : nullptr;
        m_AnswerButtonsOff.push_back(off ? off->GetComponent<Platform::Image>() : nullptr);
        m_AnswerButtonsOn.push_back(on ? on->GetComponent<Platform::Image>() : nullptr);
    }
}

// --- each frame: undo's visibility and the keyboard ---

void UIController::Update() {
    // The desktop may blank the screen under a popup (paused), not while a stage is played.
    Platform::AppControl::Current().SetScreenSaverAllowed(PopupManager::GetPopupCount() > 0);
    // A tap on a cell discards the entries of the word it leaves: undo follows.
    if (m_RevertBtnObj && m_RevertBtnObj->activeSelf() && !Engine::IsAvailableRevert()) HideRevertHtn();
    // Runs before the early return below, so the outline is also kept up to date while a popup is
    // open.
    MoveCursor();
    // Keys belong to the popup while one is open; the stage must not take letters behind it.
    if (!IsIngamePlaying() || PopupManager::GetPopupCount() > 0) return;
    HandleKeys();
    // The keys may have moved the current cell; its outline follows in the same frame.
    MoveCursor();
}

// Keeps at most one outline, remembering its cell in cursorBlock_ so that the old one is hidden
// when the current cell changes. Outside play or on a Done cell there is none.
void UIController::MoveCursor() {
    Block* current = IsIngamePlaying() ? Engine::GetCurrentBlock() : nullptr;
    if (current && current->m_State == Block::State::Done) current = nullptr;
    if (cursorBlock_ && cursorBlock_ != current) cursorBlock_->ShowCursor(false);
    cursorBlock_ = current;
    // Also after a new stage hid every outline; showing a shown one changes nothing.
    if (current) current->ShowCursor(true);
}

// Update no longer runs on a disabled controller, so the ban on the screen saver has to be lifted
// here.
void UIController::OnDisable() { Platform::AppControl::Current().SetScreenSaverAllowed(true); }

// Presses the first visible button that carries the letter, and returns false when none does. It
// calls PressAnswer directly, so typing the same letter twice enters it twice, whereas a second
// tap on the same button only releases it.
bool UIController::PressLetter(const std::string& letter) {
    for (size_t i = 0; i < m_AnswerText.size(); ++i) {
        Platform::Text* label = m_AnswerText[i];
        if (label && label->node()->activeInHierarchy() && label->text() == letter) {
            PressAnswer(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

// --- stage set-up ---

Base* UIController::BoardOf(EBASE_CNT base) const {
    switch (base) {
    case EBASE_CNT::BASE_5X5: return m_5x5;
    case EBASE_CNT::BASE_7X7: return m_7x7;
    case EBASE_CNT::BASE_9X9: return m_9x9;
    case EBASE_CNT::BASE_10X10: return m_10x10;
    }
    // Reached only by a value outside the four boards, which a cast from int can produce.
    return nullptr;
}

Platform::Node* UIController::LayerOf(EBASE_CNT base) const {
    switch (base) {
    case EBASE_CNT::BASE_5X5: return m_5x5_Text;
    case EBASE_CNT::BASE_7X7: return m_7x7_Text;
    case EBASE_CNT::BASE_9X9: return m_9x9_Text;
    case EBASE_CNT::BASE_10X10: return m_10x10_Text;
    }
    return nullptr;
}

// Shows the board of the stage, hides the other three with their label layers, and returns the
// prepared board. Null means there is no controller or no such board, and _currentBase is then
// null too.
Base* UIController::SetStage(EBASE_CNT base_row_cnt, const std::string& fn, int today_stage) {
    UIController* ui = singleton;
    if (!ui) return nullptr;
    ui->_stageFileName = fn;
    // True only when the name starts with the prefix: "text/level/season1_12" becomes SEASSON
    // followed by "12". Any other name is kept whole.
    if (fn.rfind(kLevelPrefix, 0) == 0) {
        ui->_stageFileName = App::Wordlace::SEASSON + fn.substr(std::char_traits<char>::length(kLevelPrefix));
    }
    if (ui->m_DebugText) {
        ui->m_DebugText->SetText(ui->_stageFileName);
        ui->m_DebugText->node()->SetActive(false);
    }
    ui->SetTapState(today_stage);
    ui->HideRevertHtn();
    // Cleared before the search, so a failed set-up does not leave the previous stage's board for
    // the result effect to shake.
    _currentBase = nullptr;
    Base* shown = nullptr;
    for (size_t i = 0; i < std::size(kBoardRows); ++i) {
        const auto base = static_cast<EBASE_CNT>(i);
        const bool isIt = base == base_row_cnt;
        if (Base* board = ui->BoardOf(base)) {
            board->node()->SetActive(isIt);
            if (isIt) shown = board;
        }
        SetActive(ui->LayerOf(base), isIt);
    }
    if (!shown) return nullptr;
    _currentBase = shown->Init(kBoardRows[static_cast<size_t>(base_row_cnt)]);
    return _currentBase;
}

// Tabs before the current stage disappear, the current one is lit, and later ones stay unlit. With
// todayPlayCnt 2, tabs 0 and 1 are hidden, 2 is lit, and 3 and 4 wait.
void UIController::SetTapState(int todayPlayCnt) {
    for (int i = 0; i < kTabs; ++i) {
        const size_t at = static_cast<size_t>(i);
        if (at < m_Tabs.size()) SetActive(m_Tabs[at], i >= todayPlayCnt);
        const bool current = i == todayPlayCnt;
        if (at < m_TabLabels.size()) {
            SetActive(m_TabLabels[at], current);
            if (current && m_TabLabels[at] && m_MissionTimer) {
                // Only x follows the current tab's label; when no tab is current, the timer stays
                // where it was.
                m_MissionTimer->node()->SetAnchoredPosition({m_TabLabels[at]->anchoredPosition().x, kTimerBelowTab});
            }
        }
        if (at < m_Tab_OnImgs.size() && m_Tab_OnImgs[at]) m_Tab_OnImgs[at]->SetEnabled(current);
    }
}

// --- clue and answer buttons ---

void UIController::SetBottomInfo(const std::string& question, const std::vector<std::string>& answerList) {
    if (singleton) singleton->RefreshBottomInfo(question, answerList);
}

// Shows as many buttons as there are letters and hides the rest. An empty entry still shows its
// button, with no letter on it.
void UIController::RefreshBottomInfo(const std::string& question, const std::vector<std::string>& answerList) {
    if (m_Question) m_Question->SetText(question);
    int shown = 0;
    for (size_t i = 0; i < m_AnswerText.size(); ++i) {
        const bool show = i < answerList.size();
        Platform::Text* label = m_AnswerText[i];
        // The label's parent and the button's own node are both switched, as the label may lie
        // deeper than directly under the button.
        if (label && label->node()->parent()) label->node()->parent()->SetActive(show);
        if (i < m_AnswerButtons.size() && m_AnswerButtons[i]) m_AnswerButtons[i]->node()->SetActive(show);
        if (show && label) label->SetText(answerList[i]);
        shown += show;
    }
    LayoutAnswerButtons(shown);
    // The buttons now carry other letters, so the first tap on the button used last must count as
    // a press, not as a release.
    prvAnswerBtn = nullptr;
}

// Two even rows: 5 + 5, 6 + 6 or 7 + 7.
void UIController::LayoutAnswerButtons(int shown) {
    if (m_AnswerButtons.empty() || !m_AnswerButtons.front()) return;
    Platform::Node* row = m_AnswerButtons.front()->node()->parent();
    // The buttons are direct children of the grid, so the first button's parent is the one to lay
    // out.
    auto* grid = row ? row->GetComponent<Platform::GridLayout>() : nullptr;
    if (!grid) return;
    Platform::GridLayoutDef def = grid->def();
    def.constraint = Platform::GridLayoutDef::Constraint::FixedColumnCount;
    // Half the buttons, rounded up: 14 give 7 columns and 11 give 6, a row of six over one of
    // five. The minimum of 1 covers an empty list.
    def.constraintCount = std::max(1, (shown + 1) / 2);
    grid->SetDef(def);
    grid->Apply();
}

// Lights one button and darkens all others. An index outside the list, such as -1, lights none.
void UIController::SetAnswerOn(int idx) {
    for (size_t i = 0; i < m_AnswerButtons.size(); ++i) {
        const bool on = static_cast<int>(i) == idx;
        if (i < m_AnswerButtonsOn.size()) SetShown(m_AnswerButtonsOn[i], on);
        if (i < m_AnswerButtonsOff.size()) SetShown(m_AnswerButtonsOff[i], !on);
    }
    if (idx >= 0 && static_cast<size_t>(idx) < m_AnswerText.size() && m_AnswerText[static_cast<size_t>(idx)]) {
        m_AnswerText[static_cast<size_t>(idx)]->node()->SetAnchoredPosition(kLetterRaised);
    }
}

// Also lowers the letters, which SetAnswerOn raises but does not bring down for the other buttons.
void UIController::SetAnswerOff() {
    for (Platform::Image* on : m_AnswerButtonsOn) SetShown(on, false);
    for (Platform::Image* off : m_AnswerButtonsOff) SetShown(off, true);
    for (Platform::Text* label : m_AnswerText) {
        if (label) label->node()->SetAnchoredPosition({0, 0});
    }
}

// The common path for taps, typed letters and hints. An index outside the buttons is ignored.
void UIController::PressAnswer(int idx) {
    if (idx < 0 || static_cast<size_t>(idx) >= m_AnswerButtons.size()) return;
    prvAnswerBtn = m_AnswerButtons[static_cast<size_t>(idx)];
    // Must come before SetAnswerOn, or the letter of the button pressed before would stay raised.
    SetAnswerOff();
    App::SoundManager::PlayFX_BTN();
    SetAnswerOn(idx);
    Platform::Text* label = static_cast<size_t>(idx) < m_AnswerText.size() ? m_AnswerText[static_cast<size_t>(idx)] : nullptr;
    Engine::InputAnswer(label ? label->text() : std::string());
    // Entering a letter changes what can be taken back, so the undo button is checked afterwards.
    CheckRevertStatus();
}

// Only a button other than the last one enters its letter; finding its index here lets all other
// ways of pressing share PressAnswer.
void UIController::OnAnswerButton(Platform::Button* btn) {
    if (!btn) return;
    if (btn != prvAnswerBtn) {
        for (size_t i = 0; i < m_AnswerButtons.size(); ++i) {
            if (m_AnswerButtons[i] == btn) PressAnswer(static_cast<int>(i));
        }
        return;
    }
    // The same button again only releases it: a doubled letter takes press, release, press.
    SetAnswerOff();
    App::SoundManager::PlayFX_BTN();
    prvAnswerBtn = nullptr;
}

// --- hints ---

bool UIController::CanHint() const {
    // During the result effect the word is already judged and waits for SetNextQuestion or Revert,
    // so a hint would go into a word about to change.
    if (resultShowing_ || !IsIngamePlaying()) return false;
    const Block* cell = Engine::GetCurrentBlock();
    // Only a cell in state Focus qualifies.
    return cell && cell->m_State == Block::State::Focus;
}

// With no hints left the player is sent to the purchase popup, even at a moment when a hint could
// not be used.
void UIController::OnHint() {
    App::SoundManager::PlayFX_BTN();
    if (WLUser::Hint() <= 0) {
        PopupManager::ShowPopup("PopupBuyItem");
        return;
    }
    // A hint is spent only on an open cell: not while a result shows, nor after the stage ended.
    if (!CanHint()) return;
    WLUser::SetHint(WLUser::Hint() - 1);
    App::AppCommon::Analytics_SpendVirtualCurrency("HINT", 1);
    App::Wordlace::Analytics_UseItemHint(_stageFileName);
    RefreshText();
    // Comes after CanHint has passed, because InputHint itself checks only that there is a current
    // cell.
    InputHint();
}

// Enters the right letter as if the player had pressed it, then fixes the cell as Done.
void UIController::InputHint() {
    // The cell is remembered before the letter goes in, since entering it can move the current
    // cell, and SetDoneState below must reach the hinted one.
    Block* cell = Engine::GetCurrentBlock();
    if (!cell) return;
    const std::string letter = Engine::GetCurrentBlockText();
    // When no visible button offers the letter it goes straight to the engine, so a paid hint
    // still fills the cell.
    if (!PressLetter(letter)) Engine::InputAnswer(letter);
    cell->SetDoneState();
}

void UIController::RefreshText() {
    if (singleton && singleton->m_HintCount) singleton->m_HintCount->SetText(std::to_string(WLUser::Hint()));
}

// --- undo and the back key ---

void UIController::Undo() {
    App::SoundManager::PlayFX_BTN();
    Engine::Revert();
    SetAnswerOff();
    CheckRevertStatus();
}

// Each call takes back one step while the current word has entries; only when nothing is left does
// it ask about leaving.
void UIController::RevertUserAction() {
    UIController* ui = singleton;
    if (!ui) return;
    if (Engine::IsAvailableRevert()) {
        ui->Undo();
    } else {
        ui->OnExit();
    }
}

// The engine alone decides whether an entry can be taken back; the button just mirrors its answer.
void UIController::CheckRevertStatus() {
    if (Engine::IsAvailableRevert()) {
        ShowRevertHtn();
    } else {
        HideRevertHtn();
    }
}

void UIController::ShowRevertHtn() { SetActive(m_RevertBtnObj, true); }
void UIController::HideRevertHtn() { SetActive(m_RevertBtnObj, false); }

// Looks at the whole chain of parents, so a hidden parent screen also counts as not playing.
bool UIController::IsIngamePlaying() { return singleton && singleton->node() && singleton->node()->activeInHierarchy(); }

void UIController::SetVisible(bool visible) {
    if (singleton) singleton->node()->SetActive(visible);
}

// Two opposite corners are enough: the first gives the origin and the differences give the size.
// Without a play ground the rectangle is empty.
Platform::Rect UIController::GetPlayGroundRectInScreenSpace() {
    if (!singleton || !singleton->m_PlayGround) return {};
    Vector2 corners[4];
    singleton->m_PlayGround->GetWorldCorners(corners);
    const Vector2 a = Platform::Screen::WorldToScreen(corners[0]);
    const Vector2 c = Platform::Screen::WorldToScreen(corners[2]);
    return {a.x, a.y, c.x - a.x, c.y - a.y};
}

// --- result effect ---

void UIController::ShowResultFX(bool isSuccess) {
    if (singleton) singleton->StartRoutine(singleton->Co_ShowResult(isSuccess));
}

// Shows the effect, waits, then hands control back to the engine, so the word stays as entered for
// that second.
Platform::Routine UIController::Co_ShowResult(bool isSuccess) {
    App::SoundManager::PlayFX(isSuccess ? WLSoundManager::SFX_success : WLSoundManager::SFX_fail, 0);
    SetShown(m_ResultSuccess, isSuccess);
    SetShown(m_ResultFail, !isSuccess);
    // CanHint refuses hints while this is above zero. It is a count and not a flag, so one effect
    // ending does not unlock hints while another still shows.
    ++resultShowing_;
    // A wrong word is seen as well as heard: its cells turn red and the board shakes.
    std::vector<Block*> wrongCells;
    if (!isSuccess) {
        for (Block* cell : Engine::CurrentQuestionBlocks()) {
            // Only cells holding an entry of the player turn red; those already Done, from a
            // crossing word or a hint, keep their look. The list is kept because the current word
            // may change during the wait.
            if (cell && cell->m_State == Block::State::Select) wrongCells.push_back(cell);
        }
        for (Block* cell : wrongCells) cell->SetWrongLook(true);
        StopRoutine(shakeRoutine_);
        if (_currentBase) shakeRoutine_ = StartRoutine(Co_Shake(_currentBase->node()));
    }
    co_await Platform::WaitForSeconds{kResultSeconds};
    --resultShowing_;
    // The look is reset on the remembered cells before Revert alters their state.
    for (Block* cell : wrongCells) cell->SetWrongLook(false);
    SetShown(m_ResultSuccess, false);
    SetShown(m_ResultFail, false);
    SetAnswerOff();
    if (isSuccess) {
        // The next word's clue and letters are set before the slide starts, so the panel comes up
        // with the new buttons.
        Engine::SetNextQuestion();
        HideRevertHtn();
        StopRoutine(moveRoutine_);
        moveRoutine_ = StartRoutine(Co_Move(m_AnswerBottomRT, kPanelHidden, kPanelRest, kPanelSlideSeconds));
    } else {
        // The entry is taken back only now, after the player has had time to see what was wrong.
        Engine::Revert();
        SetAnswerOff();
    }
    CheckRevertStatus();
}

// Swings the node sideways around the position it has at the start, so that must be its resting
// place when the routine begins.
Platform::Routine UIController::Co_Shake(Platform::Node* board) {
    const Vector2 rest = board->anchoredPosition();
    for (float t = 0; t < kShakeSeconds; t += Platform::Time::deltaTime()) {
        // Falls evenly from 1 to 0: at 0.2 s it is 0.5, which limits the swing to 7 units.
        const float fade = 1 - t / kShakeSeconds;
        board->SetAnchoredPosition({rest.x + kShakeUnits * fade * std::sin(t * kShakeSpeed), rest.y});
        co_await Platform::NextFrame{};
    }
    // The last frame rarely ends exactly on the centre, so the position is put back explicitly.
    board->SetAnchoredPosition(rest);
}

// Slides all the nodes together. The list is taken by value because the routine outlives the call
// that started it; time must be above 0, as it is divided by.
Platform::Routine UIController::Co_Move(std::vector<Platform::Node*> rects, Vector2 start, Vector2 end, float time) {
    const float step = 1 / time;
    // With 0.3 s, p grows by about 3.33 a second, whatever the frame rate.
    for (float p = 0; p <= 1; p += Platform::Time::deltaTime() * step) {
        for (Platform::Node* rect : rects) {
            if (rect) rect->SetAnchoredPosition(Vector2::Lerp(start, end, p));
        }
        co_await Platform::NextFrame{};
    }
    // The loop usually stops a little short of 1, so the end position is set exactly.
    for (Platform::Node* rect : rects) {
        if (rect) rect->SetAnchoredPosition(end);
    }
    co_await Platform::NextFrame{};
}

// --- mission count-down ---

std::string UIController::FormatCountDown(float secondsLeft) {
    // Whole seconds left, rounded up: the clock reads 00:01 until time is out.
    const long long whole = secondsLeft > 0 ? static_cast<long long>(std::ceil(secondsLeft - 1e-4f)) : 0;
    // Minutes are not turned into hours, so 3,600 seconds read 60:00.
    return fmt::format("{0:02}:{1:02}", whole / 60, whole % 60);
}

// Replaces a count-down already running. The time left and the callback are stored in the
// controller, not just in the routine, so that ResumeMissionTimer can use them.
void UIController::StartTimer(std::function<void()> callback, int missionLimit) {
    UIController* ui = singleton;
    if (!ui) return;
    ui->_missionLimit = missionLimit;
    ui->_missionTimeLeft = static_cast<float>(missionLimit);
    ui->missionCallback_ = std::move(callback);
    ui->StopMissionTimer();
    ui->missionRunning_ = true;
    ui->missionRoutine_ = ui->StartRoutine(ui->Co_MissionTimer(ui->missionCallback_));
}

void UIController::HideMissionTimer() {
    UIController* ui = singleton;
    if (!ui) return;
    ui->StopMissionTimer();
    SetShown(ui->m_MissionTimer, false);
}

// Leaves _missionTimeLeft and missionCallback_ as they are, which makes this a pause as well as a
// stop.
void UIController::StopMissionTimer() {
    StopRoutine(missionRoutine_);
    missionRoutine_ = {};
    missionRunning_ = false;
}

// Starts a new routine that takes the stored time left as its limit.
void UIController::ResumeMissionTimer() {
    missionRunning_ = true;
    missionRoutine_ = StartRoutine(Co_MissionTimer(missionCallback_));
}

// Works the time left out anew each frame from the clock instead of subtracting frame times, so
// rounding errors do not add up.
Platform::Routine UIController::Co_MissionTimer(std::function<void()> callback) {
    SetShown(m_MissionTimer, true);
    // Measured from the start on the game clock, so 3,600 frames of 1/60 s are exactly 60 s.
    const double startedAt = Platform::Time::time();
    // The time left at this start, not the mission's full time; after a pause the count goes on
    // from here.
    const double limit = _missionTimeLeft;
    // A full-screen advert (the one a third play opens with) hides the board: its time is not the player's.
    double covered = 0;
    double lastFrame = startedAt;
    while (_missionTimeLeft > 0) {
        if (m_MissionTimer) m_MissionTimer->SetText(FormatCountDown(_missionTimeLeft));
        co_await Platform::NextFrame{};
        const double now = Platform::Time::time();
        // A frame that ends with the advert showing is counted as covered in full.
        if (Platform::Advertising::Current().FullScreenShown()) covered += now - lastFrame;
        lastFrame = now;
        // With limit 60, start at 100, now 130 and 10 seconds covered, 40 seconds are left.
        const double left = limit - (now - startedAt - covered);
        // A remainder too small to matter becomes 0, so the count-down does not last one frame
        // more.
        _missionTimeLeft = left > 1e-6 ? static_cast<float>(left) : 0;
    }
    // Cleared before the callback, so an exit question opened later does not resume a finished
    // count-down.
    missionRunning_ = false;
    if (callback) callback();
    SetShown(m_MissionTimer, false);
}

// --- exit and report ---

void UIController::OnExit() {
    // Read before StopMissionTimer clears it; the close handler needs to know whether there is a
    // count-down to resume.
    const bool wasCounting = missionRunning_;
    StopMissionTimer();
    App::SoundManager::PlayFX_BTN();
    PlayData::IsPause = true;
    PopupAlert* popup = PopupManager::ShowPopup<PopupAlert>();
    if (!popup) return;
    if (popup->m_Title) popup->m_Title->SetText("");
    if (popup->m_Contents) popup->m_Contents->SetText(ExtensionMethod::Locale("INGAME_QUIT_CONTENTS"));
    if (popup->m_Label_BtnOK) popup->m_Label_BtnOK->SetText(ExtensionMethod::Locale("INGAME_QUIT_QUIT"));
    popup->event_ok = [this, popup] {
        // Quitting also closes the popup, and the close handler would otherwise end the pause and
        // restart the count-down.
        popup->event_close = nullptr;
        DelayCall([this] { ShowTitle(); }, kBackToTitleSeconds);
    };
    // Staying in the stage: the count-down goes on from where it stopped.
    popup->event_close = [this, popup, wasCounting] {
        // Once the player has chosen to stay, the quit handler must not run any more.
        popup->event_ok = nullptr;
        PlayData::IsPause = false;
        if (wasCounting) ResumeMissionTimer();
    };
}

void UIController::ShowTitle() {
    if (App::AppCommon* app = App::AppCommon::instance()) app->ShowTitle();
}

// Asks first, and on agreement opens a mail draft with the stage name filled in.
void UIController::OnReport() {
    PopupConfirm* popup = PopupManager::ShowPopup<PopupConfirm>();
    if (!popup) return;
    // Reporting is the main action: the coloured right button, as in the other questions.
    if (popup->m_Label_BtnLeft) popup->m_Label_BtnLeft->SetText(ExtensionMethod::Locale("REPORT_NO"));
    if (popup->m_Label_BtnRight) popup->m_Label_BtnRight->SetText(ExtensionMethod::Locale("REPORT_REPORT"));
    if (popup->m_Title) popup->m_Title->SetText("");
    if (popup->m_Contents) {
        popup->m_Contents->SetText(ExtensionMethod::Locale("REPORT_TITLE") + "\n\n" + ExtensionMethod::Locale("REPORT_CONTENTS"));
    }
    // Counted when the question opens, whichever button is then pressed.
    App::Wordlace::Analytics_Report();
    popup->event_left = [popup] { popup->OnClose(); };
    popup->event_right = [popup] {
        popup->OnClose();
        const std::string to = Statics::Systems::Get(Statics::Systems::ID::HELP_TO);
        const std::string subject =
            App::AppCommon::EscapeURL(ExtensionMethod::Locale("REPORT_MAIL_SUBJECT", "{stage}", WLUser::StageName));
        std::string body = "\n\n\n" + ExtensionMethod::Locale("REPORT_MAIL_BODY", "{stage}", WLUser::StageName) + "\n\n\n";
        // The user line is put in front of the stage details, and only when there is a user id.
        if (const auto user = App::AppCommon::CurrentUserId()) {
            body = "\n\n\n" + ExtensionMethod::Locale("MAIL_USER_INFO", "{user}", *user) + body;
        }
        // Subject and body are escaped because line breaks, spaces or an & in them would break the
        // mailto link.
        Platform::LinkOpener::Open("mailto:" + to + "?subject=" + subject + "&body=" + App::AppCommon::EscapeURL(body));
    };
}

// Lets a scene file name this controller by its text key; the scene then creates it on the node
// with the binder that the constructor reads its fields from.
void UIController::RegisterController() {
    Platform::SceneFile::RegisterController("InGame.UIController", [](Platform::Node& node, Platform::SceneBinder& binder) {
        return node.AddComponent<UIController>(binder);
    });
}

} // namespace InGame
