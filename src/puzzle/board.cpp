/*
 * Builds a square board of cells, shows each cell's state and finds words on it. Instantiate
 * creates the board from a prefab; Init clones its template cell and label into the full set and
 * resets the cells to None. LinkBlocks reads the cells' states, so it has to run after they are
 * set, and PlaceCoinBlock and GetNumberBlock then follow the links it made. The functions that set
 * a state start from HideAll and turn on what that state shows. A click goes from the cell's
 * button to InGame::Engine::ChangeQuestion.
 */
#include "puzzle/board.h"

#include <fmt/format.h>

#include "platform/button.h"
#include "platform/frame_clock.h"
#include "platform/grid_layout.h"
#include "platform/image.h"
#include "platform/logger.h"
#include "platform/node.h"
#include "platform/random.h"
#include "platform/scene_file.h"
#include "platform/text.h"
#include "puzzle/engine.h"

using Platform::Vector2;

namespace {

constexpr Vector2 kLabelRaised{0, 15};
constexpr Vector2 kLabelRest{0, 0};
constexpr Vector2 kFocusLow{0, -2};
constexpr Vector2 kFocusHigh{0, 5};
// The clue number: brown on the light cells, pale on an entry's orange and a solved cell's green.
constexpr Platform::Color kNumberOnLight{0.541f, 0.353f, 0.169f, 1};
constexpr Platform::Color kNumberOnDark{0.93f, 0.97f, 0.9f, 1};

void Show(Platform::Image* image, bool shown) {
    if (image) image->node()->SetActive(shown);
}

} // namespace

// --- Block ---

void Block::Bind(Platform::SceneBinder& binder, bool withText) {
    BIND_FIELD(binder, m_box1);
    BIND_FIELD(binder, m_box2);
    BIND_FIELD(binder, m_select);
    BIND_FIELD(binder, m_answer);
    BIND_FIELD(binder, m_focus1);
    BIND_FIELD(binder, m_focus2);
    BIND_FIELD(binder, m_coin);
    BIND_FIELD(binder, m_coin_bg);
    if (withText) BIND_FIELD(binder, m_Text);
    if (auto* button = binder.controllerNode().GetComponent<Platform::Button>()) {
        button->onClick.AddListener([this] { OnSelected(); });
    }
}

std::unique_ptr<Platform::Component> Block::Clone() const {
    // A copy binds its own parts (Base::Init); nothing of this cell's state travels.
    auto copy = std::make_unique<Block>();
    CopyBaseTo(*copy);
    return copy;
}

// Also clears the letter, so a caller that wants to keep it must copy it first, as Refresh does.
// The tint of m_select is not reset here; SetSelectState does that.
void Block::HideAll() {
    for (Platform::Image* image : {m_box1, m_box2, m_select, m_answer, m_focus1, m_focus2, m_coin, m_coin_bg}) {
        Show(image, false);
    }
    if (m_WrongMark) m_WrongMark->SetActive(false);
    if (m_Text) {
        m_Text->node()->SetActive(false);
        m_Text->SetText("");
        m_Text->SetColor(Platform::Color::White());
    }
}

void Block::ShowLetter(const std::string& text, Vector2 at) {
    if (!m_Text) return;
    m_Text->node()->SetActive(true);
    m_Text->SetText(text);
    m_Text->node()->SetAnchoredPosition(at);
}

void Block::ShowNumber(int number) {
    if (!m_Number) return;
    m_Number->node()->SetActive(number > 0);
    m_Number->SetText(number > 0 ? std::to_string(number) : std::string());
}

void Block::TintNumber(bool onDark) {
    if (m_Number) m_Number->SetColor(onDark ? kNumberOnDark : kNumberOnLight);
}

void Block::ShowCursor(bool shown) {
    if (m_Cursor && m_Cursor->activeSelf() != shown) m_Cursor->SetActive(shown);
}

void Block::SetNone() {
    HideAll();
    ShowNumber(0);
    ShowCursor(false);
    Show(m_box1, true);
    m_State = State::None;
}

void Block::SetQuestionState() {
    HideAll();
    TintNumber(false);
    Show(m_box2, true);
    Show(m_coin_bg, hasCoin);
    // Undoes the SetAsLastSibling of SetSelectState: idx is the cell's place in blocks.
    node()->SetSiblingIndex(idx);
    m_State = State::Question;
}

void Block::SetFocusState() {
    HideAll();
    TintNumber(false);
    Show(m_box2, true);
    Show(m_focus1, true);
    Show(m_focus2, true);
    Show(m_coin, hasCoin);
    node()->SetSiblingIndex(idx);
    m_State = State::Focus;
    StartAnswerFx();
}

void Block::SetSelectState(const std::string& inputText) {
    HideAll();
    TintNumber(true);
    SetWrongLook(false);
    Show(m_select, true);
    ShowLetter(inputText, kLabelRaised);
    Show(m_coin, hasCoin);
    node()->SetAsLastSibling();
    m_State = State::Select;
}

void Block::SetDoneState() {
    HideAll();
    ShowCursor(false);
    TintNumber(true);
    Show(m_answer, true);
    ShowLetter(answerText, kLabelRest);
    Show(m_coin, hasCoin);
    m_State = State::Done;
}

// Redraws the current state after a change such as hasCoin. This has side effects: a selected cell
// loses its wrong look, and a focused one starts its bob over.
void Block::Refresh() {
    switch (m_State) {
    case State::None: SetNone(); break;
    case State::Question: SetQuestionState(); break;
    case State::Focus: SetFocusState(); break;
    // Copied into a new string because HideAll empties the label before ShowLetter writes the text
    // back.
    case State::Select: SetSelectState(m_Text ? std::string(m_Text->text()) : std::string()); break;
    case State::Done: SetDoneState(); break;
    }
}

void Block::SetWrongLook(bool wrong) {
    // A red tint over the entry's orange, and a cross in its corner; the white
    // letter stays readable on it.
    if (m_select) m_select->SetColor(wrong ? Platform::Color{1.0f, 0.42f, 0.42f, 1.0f} : Platform::Color::White());
    if (m_WrongMark) m_WrongMark->SetActive(wrong);
}

void Block::RevertCoin() {
    hasCoin = false;
    Show(m_coin, false);
    Show(m_coin_bg, false);
}

bool Block::IsSuccess() const { return m_Text && m_Text->text() == answerText; }

void Block::OnSelected() { InGame::Engine::ChangeQuestion(this); }

// p counts seconds through a two-second bob, up during the first and down during the second. At p
// = 1.5 the y offset is halfway from 5 to -2, which is 1.5. Past 2 it restarts at the low point.
// Leaving the Focus state ends the loop at its next check.
Platform::Routine Block::Co_AnswerFx() {
    float p = 0;
    while (m_State == State::Focus) {
        p += Platform::Time::deltaTime();
        Vector2 at = kFocusLow;
        if (p <= 1) {
            at = Vector2::Lerp(kFocusLow, kFocusHigh, p);
        } else if (p <= 2) {
            at = Vector2::Lerp(kFocusHigh, kFocusLow, p - 1);
        } else {
            p = 0;
        }
        if (m_focus2) m_focus2->node()->SetAnchoredPosition(at);
        co_await Platform::NextFrame{};
    }
}

void Block::StartAnswerFx() {
    // One bob per cell: a cell focused again starts over instead of running two.
    StopRoutine(answerFx_);
    answerFx_ = StartRoutine(Co_AnswerFx());
}

void Block::OnEnable() {
    // Routines stop while the screen is hidden; a focused cell bobs again when shown.
    if (m_State == State::Focus) StartAnswerFx();
}

// --- Base ---

Base::Base(Platform::SceneBinder& binder) {
    RegisterInvokable("GridOff", [this] { GridOff(); });
    binder.Bind("block (0)", m_PrefBlock);
    binder.Bind("blockTxt (0)", m_PrefBlockText);
    BIND_FIELD(binder, m_GridLayout);
    // The board holds as many cells as its grid has columns, squared.
    if (m_GridLayout && m_GridLayout->def().constraint == Platform::GridLayoutDef::Constraint::FixedColumnCount) {
        m_Count = m_GridLayout->def().constraintCount * m_GridLayout->def().constraintCount;
    } else {
        Debug::LogErrorf("Scene '{}': the board's m_GridLayout needs a fixed column count", binder.sceneName());
    }
}

Base* Base::Init(int row_cnt) {
    if (m_GridLayout) m_GridLayout->SetEnabled(true);
    rowCnt_ = row_cnt;
    if (!m_PrefBlock || !m_PrefBlockText) {
        Debug::LogError("[Base] the board has no template cell or label");
        return this;
    }
    if (row_cnt * row_cnt > m_Count) {
        Debug::LogErrorf("[Base] a board of {} cells cannot hold {} rows", m_Count, row_cnt);
    }
    if (blocks.empty()) {
        blocks.assign(static_cast<size_t>(std::max(m_Count, 1)), nullptr);
        // The template itself serves as cell 0. The loop below clones only into empty slots, so a
        // later Init reuses the cells it finds.
        blocks[0] = m_PrefBlock;
    }
    Platform::Node* cellTemplate = m_PrefBlock->node();
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i]) continue;
        Platform::Node* cell = cellTemplate->Clone(cellTemplate->parent(), fmt::format("block ({0})", i));
        cell->SetLocalScale({1, 1});
        Platform::Node* label = m_PrefBlockText->Clone(m_PrefBlockText->parent(), fmt::format("blockTxt ({0})", i));
        label->SetLocalScale({1, 1});
        Block* block = cell->GetComponent<Block>();
        Platform::SceneBinder binder(*cell, *cell, "board");
        block->Bind(binder, false);
        block->m_Text = label->GetComponentInChildren<Platform::Text>(true);
        blocks[i] = block;
    }
    // The number, cursor and wrong mark sit under the label's parent node, not in the cell. They
    // are looked up before the next loop because SetNone hides them.
    for (Block* block : blocks) {
        Platform::Node* label = block->m_Text ? block->m_Text->node()->parent() : nullptr;
        Platform::Node* number = label ? label->Find("m_Number") : nullptr;
        block->m_Number = number ? number->GetComponent<Platform::Text>() : nullptr;
        block->m_Cursor = label ? label->Find("m_Cursor") : nullptr;
        block->m_WrongMark = label ? label->Find("m_WrongMark") : nullptr;
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        Block* block = blocks[i];
        block->SetNone();
        block->idx = static_cast<int>(i);
        block->node()->SetAsLastSibling();
        // LinkBlocks only sets links and does not clear them, so those of an earlier layout have
        // to go here.
        block->right = block->down = block->left = block->up = nullptr;
        block->hasCoin = false;
    }
    // Placed now, in index order, so the cells stand right even before the
    // first frame; the layout is switched off once it has run.
    if (m_GridLayout) m_GridLayout->Apply();
    // A second Init before the first timer fires restarts the wait instead of leaving two pending.
    CancelInvoke("GridOff");
    Invoke("GridOff", Platform::Time::deltaTime() * 2);
    return this;
}

// Selecting or reordering cells changes their sibling order, and a grid still placing its children
// in that order would move them. Init turns the layout on again.
void Base::GridOff() {
    if (m_GridLayout) m_GridLayout->SetEnabled(false);
}

// x is the column and y the row: with 5 rows, (2, 3) is index 17. Both are checked here because x
// = 5 would otherwise land on the first cell of the next row.
Block* Base::operator()(int x, int y) const {
    if (x < 0 || y < 0 || x >= rowCnt_ || y >= rowCnt_) return nullptr;
    return (*this)[x + y * rowCnt_];
}

Block* Base::operator[](int i) const {
    if (i < 0 || static_cast<size_t>(i) >= blocks.size()) return nullptr;
    return blocks[static_cast<size_t>(i)];
}

// Joins neighbouring cells that are not None, so a chain of links ends at a None cell or at the
// board's edge. The cells' states must already be set.
void Base::LinkBlocks() {
    auto open = [this](int x, int y) -> Block* {
        Block* block = (*this)(x, y);
        return block && block->m_State != Block::State::None ? block : nullptr;
    };
    for (int x = 0; x < rowCnt_; ++x) {
        for (int y = 0; y < rowCnt_; ++y) {
            Block* block = open(x, y);
            if (!block) continue;
            if (Block* n = x < rowCnt_ - 1 ? open(x + 1, y) : nullptr) block->right = n;
            if (Block* n = y < rowCnt_ - 1 ? open(x, y + 1) : nullptr) block->down = n;
            if (Block* n = x > 0 ? open(x - 1, y) : nullptr) block->left = n;
            if (Block* n = y > 0 ? open(x, y - 1) : nullptr) block->up = n;
        }
    }
}

// Goes through blocks in index order and returns the first numbered cell that has a Question cell
// in its run to the right or down, itself included; null when there is none. Focus and Select
// cells do not count as open.
Block* Base::GetNumberBlock() const {
    // Open work is looked for along the whole run to the right and down, not
    // only in the next cell: a word whose first cells were solved by crossing
    // words still has its open cells further on.
    auto opensOnward = [](const Block* b, Block* Block::*link) {
        for (; b; b = b->*link) {
            if (b->m_State == Block::State::Question) return true;
        }
        return false;
    };
    for (Block* block : blocks) {
        if (block->questionNumber == 0) continue;
        if (opensOnward(block, &Block::right) || opensOnward(block->down, &Block::down)) return block;
    }
    return nullptr;
}

// Leaves the cells that are not Done first and the Done ones after them, each group in reverse.
// With A and C done, A B C D becomes C A B D after the first loop and D B C A after the second.
void Base::ReorderingDoneBlock() {
    for (Block* block : blocks) {
        if (block->m_State == Block::State::Done) block->node()->SetAsFirstSibling();
    }
    for (Block* block : blocks) {
        if (block->m_State != Block::State::Done) block->node()->SetAsFirstSibling();
    }
}

// Gives coins to one whole word through a randomly picked letter cell. LinkBlocks must have run,
// or the word would shrink to the picked cell.
void Base::PlaceCoinBlock() {
    std::vector<Block*> letters;
    for (int x = 0; x < rowCnt_; ++x) {
        for (int y = 0; y < rowCnt_; ++y) {
            Block* block = (*this)(x, y);
            if (block && block->m_State != Block::State::None) letters.push_back(block);
        }
    }
    if (letters.empty()) return;
    Block* picked = letters[static_cast<size_t>(Platform::Random::Range(0, static_cast<int>(letters.size())))];
    Block* top = picked;
    while (top->up) top = top->up;
    Block* first = picked;
    while (first->left) first = first->left;
    // A cell where two words cross takes the vertical one. The horizontal run is used only when
    // nothing is linked above or below the picked cell, and a lone cell gets the coin by itself.
    const bool vertical = top->down != nullptr;
    for (Block* b = vertical ? top : first; b; b = vertical ? b->down : b->right) {
        b->hasCoin = true;
        b->Refresh();
    }
}

std::vector<Block*> Base::CoinBlocks() const {
    std::vector<Block*> coins;
    for (int x = 0; x < rowCnt_; ++x) {
        for (int y = 0; y < rowCnt_; ++y) {
            Block* block = (*this)(x, y);
            if (block && block->hasCoin) coins.push_back(block);
        }
    }
    return coins;
}

namespace {

// Held for the rest of the program and shared by the boards made from it. After a failed load it
// stays empty, so the next Instantiate tries again.
std::unique_ptr<Platform::SceneFile>& BoardScene() {
    static std::unique_ptr<Platform::SceneFile> scene;
    return scene;
}

} // namespace

void Base::RegisterControllers() {
    if (Platform::SceneFile::HasController("Base")) return;
    Platform::SceneFile::RegisterController("Block", [](Platform::Node& node, Platform::SceneBinder& binder) {
        auto* block = node.AddComponent<Block>();
        block->Bind(binder, true);
        return block;
    });
    Platform::SceneFile::RegisterController("Base", [](Platform::Node& node, Platform::SceneBinder& binder) {
        return node.AddComponent<Base>(binder);
    });
}

// Returns null when the scene, the prefab or its Base is missing. rows only picks the prefab, 5
// giving Board5x5; the caller still has to run Init to get the cells.
Base* Base::Instantiate(Platform::Node& parent, int rows, const std::string& name) {
    RegisterControllers();
    auto& scene = BoardScene();
    if (!scene) scene = Platform::SceneFile::Load("scenes/prefabs/board");
    if (!scene) return nullptr;
    const std::string prefab = fmt::format("Board{0}x{0}", rows);
    Platform::Node* node = scene->InstantiatePrefab(prefab, parent, name);
    Base* board = node ? node->GetComponent<Base>() : nullptr;
    if (node && !board) Debug::LogErrorf("Scene 'board': the prefab {} has no board", prefab);
    return board;
}
