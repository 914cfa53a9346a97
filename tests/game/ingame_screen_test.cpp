// The in-game screen on a running stage: tabs, answer presses, hints, the
// result effect, the mission count-down, and the exit question.
#include "game/app_test_support.h"

#include "platform/button.h"
#include "platform/image.h"
#include "platform/text.h"
#include "puzzle/board.h"
#include "ui/popup_alert.h"
#include "ui/popup_confirm.h"

namespace AppTest {
namespace {

using InGame::Engine;
using InGame::UIController;

// Works the in-game screen the way a player does and reads the outcome from the engine's cells and
// the screen's labels and buttons. Each fixture test begins on a newly started 5x5_1 stage with a
// current cell. Letters go in through OnAnswerButton, PressLetter or a typed key, and the engine
// then moves the current cell on. Time passes only through Frames(), at 1/60 s a frame, which lets
// count-downs and delays be checked to the exact frame.
class InGameScreen : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Start();
        ASSERT_NE(Engine::GetCurrentBlock(), nullptr);
        // Replaces the title with a counter, so a return to it shows as titles_ going up. The
        // lambda holds this, and ResetGameState in the base teardown drops it before the fixture
        // is gone.
        App::Wordlace::SetFirstScreen([this] { ++titles_; });
    }

    // The index of the first shown button with this letter; -1 when none.
    static int ButtonOf(const std::string& letter) {
        for (size_t i = 0; i < Screen().m_AnswerText.size(); ++i) {
            // Labels and buttons share their index. Hidden buttons are passed over, since their
            // label may still hold a letter that cannot be pressed.
            if (Screen().m_AnswerButtons[i]->node()->activeInHierarchy() && Screen().m_AnswerText[i]->text() == letter) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // Needs an index that ButtonOf really found: the cast would turn -1 into a huge index.
    static Platform::Button* Button(int i) { return Screen().m_AnswerButtons[static_cast<size_t>(i)]; }
    // Looks only at the word that is current now, so counts taken before and after a change of
    // word are not comparable.
    static int CountIn(Block::State state) {
        int n = 0;
        for (Block* cell : Engine::CurrentQuestionBlocks()) n += cell->m_State == state;
        return n;
    }
    static std::string TimerText() { return Screen().m_MissionTimer->text(); }
    static bool TimerShown() { return Screen().m_MissionTimer->node()->activeInHierarchy(); }

    int titles_ = 0;
};

TEST_F(InGameScreen, TabsOfSlotsPlayedTodayAreHiddenAndOnlyTheCurrentOneIsLit) {
    for (int today = 0; today < 5; ++today) {
        SCOPED_TRACE(today);
        Screen().SetTapState(today);
        // The argument is the number of slots already played. With today = 2, tabs 0 and 1 are
        // hidden, 2 to 4 are shown, and only 2 has its label and lit picture.
        for (int i = 0; i < 5; ++i) {
            const auto at = static_cast<size_t>(i);
            EXPECT_EQ(Screen().m_Tabs[at]->activeSelf(), i >= today) << i;
            EXPECT_EQ(Screen().m_TabLabels[at]->activeSelf(), i == today) << i;
            EXPECT_EQ(Screen().m_Tab_OnImgs[at]->enabled(), i == today) << i;
        }
        // The timer follows the label of the current tab sideways, while its height stays the same
        // for all five.
        const Platform::Vector2 timer = Screen().m_MissionTimer->node()->anchoredPosition();
        EXPECT_FLOAT_EQ(timer.x, Screen().m_TabLabels[static_cast<size_t>(today)]->anchoredPosition().x);
        EXPECT_FLOAT_EQ(timer.y, -38);
    }
}

TEST_F(InGameScreen, TheSameButtonTwiceEntersItsLetterOnceAndAThirdPressEntersItAgain) {
    const std::string letter = Engine::GetCurrentBlockText();
    const int idx = ButtonOf(letter);
    ASSERT_GE(idx, 0);
    Block* first = Engine::GetCurrentBlock();
    Screen().OnAnswerButton(Button(idx));
    EXPECT_EQ(first->m_State, Block::State::Select);
    EXPECT_EQ(first->m_Text->text(), letter);
    EXPECT_TRUE(Screen().m_AnswerButtonsOn[static_cast<size_t>(idx)]->node()->activeSelf());
    EXPECT_FLOAT_EQ(Screen().m_AnswerText[static_cast<size_t>(idx)]->node()->anchoredPosition().y, 15);
    Block* second = Engine::GetCurrentBlock();
    ASSERT_NE(second, first);

    // A press on the button held in prvAnswerBtn only lets it go: the light goes out, the pointer
    // becomes null and the second cell keeps waiting. With the pointer null, the press after this
    // one counts as new and enters the letter.
    Screen().OnAnswerButton(Button(idx));
    EXPECT_EQ(CountIn(Block::State::Select), 1) << "the second press only releases the button";
    EXPECT_EQ(second->m_State, Block::State::Focus);
    EXPECT_FALSE(Screen().m_AnswerButtonsOn[static_cast<size_t>(idx)]->node()->activeSelf());
    EXPECT_EQ(Screen().prvAnswerBtn, nullptr);

    Screen().OnAnswerButton(Button(idx));
    EXPECT_EQ(CountIn(Block::State::Select), 2);
    EXPECT_EQ(second->m_Text->text(), letter);
}

TEST_F(InGameScreen, ATypedLetterPressesItsButtonEvenWhenItWasPressedLast) {
    const std::string letter = Engine::GetCurrentBlockText();
    ASSERT_EQ(letter.size(), 1u);
    // Turns the letter into its key by distance: 'c' is 2 after 'a', so it gives the key 2 after
    // A. This needs a single lower-case letter and key codes that run in sequence.
    const auto key = static_cast<Platform::KeyCode>(static_cast<int>(Platform::KeyCode::A) + (letter[0] - 'a'));
    Key(key);
    EXPECT_EQ(CountIn(Block::State::Select), 1);
    // This is the very state in which a click on the button would only release it, so the second
    // key press below shows that typing takes another way.
    EXPECT_EQ(Screen().prvAnswerBtn, Button(ButtonOf(letter)));
    Key(key);
    EXPECT_EQ(CountIn(Block::State::Select), 2) << "typing never only releases";
    // A letter no button shows does nothing.
    const std::string absent = [] {
        // Takes the first letter for which ButtonOf gives -1. If all 26 were on show the result
        // would be empty, and the assertion below stops the test before absent[0] is used.
        for (char c = 'a'; c <= 'z'; ++c) {
            if (ButtonOf(std::string(1, c)) < 0) return std::string(1, c);
        }
        return std::string();
    }();
    ASSERT_FALSE(absent.empty());
    Key(static_cast<Platform::KeyCode>(static_cast<int>(Platform::KeyCode::A) + (absent[0] - 'a')));
    EXPECT_EQ(CountIn(Block::State::Select), 2);
}

struct HintCase {
    const char* name;
    int hints;
    bool pressLetterFirst;  // the hinted letter's button was the one pressed last
};

TEST_F(InGameScreen, Hints) {
    // The rows share one running stage, so their order matters: a cell solved by a hint stays
    // solved, and the next row works on a later cell.
    const HintCase cases[] = {
        {"no hint: the purchase popup, nothing else", 0, false},
        {"one hint: the current cell is solved with its letter", 1, false},
        {"one hint after its letter's button: solved all the same", 1, true},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.name);
        while (Engine::IsAvailableRevert()) Engine::Revert();
        // Entering the right letter makes its button the last one pressed, and Revert moves the
        // cell back without clearing that. A plain press would now only release the button, yet
        // the hint still has to solve the cell.
        if (c.pressLetterFirst) {
            // Enter this letter into the current cell, then move back onto the cell that needs the same button.
            Block* cell = Engine::GetCurrentBlock();
            Screen().OnAnswerButton(Button(ButtonOf(cell->answerText)));
            Engine::Revert();
            ASSERT_EQ(Engine::GetCurrentBlock(), cell);
            ASSERT_EQ(Screen().prvAnswerBtn, Button(ButtonOf(cell->answerText)));
        }
        WLUser::SetHint(c.hints);
        log_.lines.clear();
        // Fetched before OnHint, because a used hint moves the current cell on and the checks are
        // about the cell it was used on.
        Block* cell = Engine::GetCurrentBlock();
        const Block::State before = cell->m_State;
        Screen().OnHint();
        if (c.hints == 0) {
            EXPECT_EQ(WLUser::Hint(), 0);
            EXPECT_EQ(cell->m_State, before);
            EXPECT_EQ(Engine::GetCurrentBlock(), cell);
            EXPECT_EQ(PopupManager::GetCurrentPopup(), PopupManager::FindPopup("PopupBuyItem")) << "the hints are offered";
            // Closed again so that the next row does not start under an open popup.
            PopupManager::HidePopup();
        } else {
            EXPECT_EQ(WLUser::Hint(), c.hints - 1);
            EXPECT_EQ(Screen().m_HintCount->text(), std::to_string(c.hints - 1));
            EXPECT_EQ(cell->m_State, Block::State::Done);
            EXPECT_EQ(cell->m_Text->text(), cell->answerText);
            EXPECT_NE(Engine::GetCurrentBlock(), cell) << "the current cell moved on";
            EXPECT_FALSE(Engine::IsAvailableRevert()) << "a hinted cell cannot be taken back";
        }
    }
}

TEST_F(InGameScreen, AWrongWordShowsTheWrongPictureForASecondThenEmptiesOnlyTheLastCell) {
    // A copy, so it goes on naming this word whatever the engine makes current later.
    const std::vector<Block*> word = Engine::CurrentQuestionBlocks();
    ASSERT_GE(word.size(), 2u);
    // Enters the right letters up to the last cell but one, which leaves the last cell as the only
    // place where the word can go wrong.
    for (size_t i = 0; i + 1 < word.size(); ++i) ASSERT_TRUE(Screen().PressLetter(word[i]->answerText));
    std::string wrong;
    for (Platform::Text* label : Screen().m_AnswerText) {
        // Any letter on the buttons other than the needed one will do, and the last match wins. If
        // there were none, wrong would stay empty and the press below would have to fail the test.
        if (!label->text().empty() && label->text() != word.back()->answerText) wrong = label->text();
    }
    ASSERT_TRUE(Screen().PressLetter(wrong));
    EXPECT_TRUE(Screen().m_ResultFail->node()->activeSelf());
    EXPECT_FALSE(Screen().m_ResultSuccess->node()->activeSelf());
    // The second is 60 frames: after 59 the picture and the wrong letter are both still there, and
    // the next frame removes them together.
    Frames(59);
    EXPECT_TRUE(Screen().m_ResultFail->node()->activeSelf());
    EXPECT_EQ(word.back()->m_State, Block::State::Select);
    Frames(1);
    EXPECT_FALSE(Screen().m_ResultFail->node()->activeSelf());
    EXPECT_EQ(word.back()->m_State, Block::State::Focus);
    // Only the wrong entry is gone; in a word of five letters, four stay entered.
    EXPECT_EQ(CountIn(Block::State::Select), static_cast<int>(word.size()) - 1);
    EXPECT_TRUE(Screen().m_RevertBtnObj->activeSelf()) << "entries remain, so undo stays";
}

// Needs no fixture, as the formatter is static and works on the number alone. 59.2 rounds up to 60
// and reads 01:00, 58.9 gives 00:59, and anything below zero reads 00:00. Minutes do not turn into
// hours: 3600.5 becomes 3601 seconds, or 60:01.
TEST(CountDown, ShowsWholeSecondsLeftRoundedUp) {
    const std::pair<float, const char*> cases[] = {
        {60.0f, "01:00"}, {59.7f, "01:00"}, {59.2f, "01:00"}, {58.9f, "00:59"}, {90.0f, "01:30"},
        {0.4f, "00:01"},  {0.0f, "00:00"},  {-1.0f, "00:00"}, {270.0f, "04:30"}, {3600.5f, "60:01"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(UIController::FormatCountDown(seconds), text) << seconds;
}

TEST_F(InGameScreen, ASixtySecondMissionReads0100AndRunsOutOnTheFrameThatFindsNoTimeLeft) {
    int timeouts = 0;
    UIController::StartTimer([&] { ++timeouts; }, 60);
    EXPECT_TRUE(TimerShown());
    EXPECT_EQ(TimerText(), "01:00");
    // 48 frames are 0.8 s. The 18 that follow make 66, or 1.1 s, which takes the time left below
    // 59 and changes the text.
    Frames(48);  // 59.2 s left
    EXPECT_EQ(TimerText(), "01:00");
    Frames(18);  // 58.9 s left
    EXPECT_EQ(TimerText(), "00:59");
    // Subtracts the 66 frames already stepped and stops one short of the full 3600, with 1/60 s
    // left, which still rounds up to 00:01.
    Frames(3600 - 66 - 1);
    EXPECT_EQ(timeouts, 0);
    EXPECT_EQ(TimerText(), "00:01");
    Frames(1);
    EXPECT_EQ(timeouts, 1);
    EXPECT_FALSE(TimerShown());
    // More frames after the end show that the callback came once and the timer does not fire
    // again.
    Frames(10);
    EXPECT_EQ(timeouts, 1);
}

TEST_F(InGameScreen, AMissionOfZeroSecondsFailsAtOnce) {
    int timeouts = 0;
    // No frame is stepped here: the callback has to come from inside StartTimer, and the timer
    // must not stay on show.
    UIController::StartTimer([&] { ++timeouts; }, 0);
    EXPECT_EQ(timeouts, 1);
    EXPECT_FALSE(TimerShown());
}

TEST_F(InGameScreen, TheExitQuestionPausesTheCountDownAndStayingResumesItFromTheTimeLeft) {
    int timeouts = 0;
    UIController::StartTimer([&] { ++timeouts; }, 2);
    Frames(30);
    const float left = Screen()._missionTimeLeft;
    // 30 frames take 0.5 s from the 2. The tolerance allows for rounding when many small float
    // steps are subtracted.
    EXPECT_NEAR(left, 1.5f, 1e-3);
    Screen().OnExit();
    auto* alert = PopupManager::GetPopup<PopupAlert>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->m_Contents->text(), VornUtil::ExtensionMethod::Locale("INGAME_QUIT_CONTENTS"));
    EXPECT_EQ(alert->m_Label_BtnOK->text(), VornUtil::ExtensionMethod::Locale("INGAME_QUIT_QUIT"));
    // Ten seconds, far more than the 1.5 s left, so a count-down that still ran would certainly
    // end here.
    Frames(600);
    EXPECT_EQ(timeouts, 0) << "no time passes while the question is open";
    EXPECT_FLOAT_EQ(Screen()._missionTimeLeft, left);

    // Closing the question means staying. The 1.5 s are 90 frames, so 89 must pass without the
    // callback and the 90th brings it.
    alert->OnClose();
    Frames(89);
    EXPECT_EQ(timeouts, 0);
    Frames(1);
    EXPECT_EQ(timeouts, 1) << "the 1.5 s that were left ran out";
    // Running out of time only calls the mission's callback; it does not leave the stage.
    EXPECT_EQ(titles_, 0);
}

TEST_F(InGameScreen, LeavingThroughTheExitQuestionReturnsToTheTitleAfterAThirdOfASecond) {
    Screen().OnExit();
    auto* alert = PopupManager::GetPopup<PopupAlert>();
    ASSERT_NE(alert, nullptr);
    alert->OnOk();
    // A third of a second is 20 frames. The title is not there yet after them and comes with the
    // 21st.
    Frames(20);
    EXPECT_EQ(titles_, 0);
    Frames(1);
    EXPECT_EQ(titles_, 1);
    // The stay-event of this question does not outlive it.
    EXPECT_FALSE(static_cast<bool>(alert->event_close));
}

TEST_F(InGameScreen, UndoTakesEntriesBackOneByOneAndHidesWhenNoneIsLeft) {
    const std::vector<Block*> word = Engine::CurrentQuestionBlocks();
    // Two right entries must leave the word unfinished; in a word of two letters the second would
    // complete it, and there would be nothing to undo.
    ASSERT_GE(word.size(), 3u);
    EXPECT_FALSE(Screen().m_RevertBtnObj->activeSelf());
    ASSERT_TRUE(Screen().PressLetter(word[0]->answerText));
    ASSERT_TRUE(Screen().PressLetter(word[1]->answerText));
    EXPECT_TRUE(Screen().m_RevertBtnObj->activeSelf());
    // The latest entry goes first: word[1] becomes the current cell again while word[0] keeps its
    // letter, and so the button stays.
    Screen().Undo();
    EXPECT_EQ(word[1]->m_State, Block::State::Focus);
    EXPECT_EQ(word[0]->m_State, Block::State::Select);
    EXPECT_TRUE(Screen().m_RevertBtnObj->activeSelf());
    Screen().Undo();
    EXPECT_EQ(word[0]->m_State, Block::State::Focus);
    EXPECT_FALSE(Screen().m_RevertBtnObj->activeSelf());
}

TEST_F(InGameScreen, ATapThatLeavesAWordWithEntriesHidesUndo) {
    const std::vector<Block*> word = Engine::CurrentQuestionBlocks();
    ASSERT_TRUE(Screen().PressLetter(word[0]->answerText));
    ASSERT_TRUE(Screen().m_RevertBtnObj->activeSelf());
    // A cell of the crossing word: its word becomes current and the entry is discarded.
    Block* crossing = nullptr;
    // Looks for a cell above or below the word that is not part of it, which belongs to a crossing
    // word. Only up and down are tried, so this counts on a current word that runs across; the
    // assertion below catches a stage where none is found.
    for (Block* cell : word) {
        if (cell->down || cell->up || cell->left || cell->right) {
            for (Block* n : {cell->down, cell->up}) {
                if (n && std::find(word.begin(), word.end(), n) == word.end()) crossing = n;
            }
        }
        if (crossing) break;
    }
    ASSERT_NE(crossing, nullptr);
    crossing->OnSelected();
    Frames(1);
    // With word[1] no longer among the current cells, the tap has really changed the word and not
    // just moved within it.
    EXPECT_EQ(std::find(Engine::CurrentQuestionBlocks().begin(), Engine::CurrentQuestionBlocks().end(), word[1]),
              Engine::CurrentQuestionBlocks().end());
    EXPECT_FALSE(Engine::IsAvailableRevert());
    EXPECT_FALSE(Screen().m_RevertBtnObj->activeSelf());
}

TEST_F(InGameScreen, TheReportMailNamesTheStageAndEscapesSubjectAndBody) {
    // Taking the list also empties it, so nothing opened during start-up is counted as the report.
    Platform::ActivityLog::TakeOpened();
    Screen().OnReport();
    auto* confirm = PopupManager::GetPopup<PopupConfirm>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->m_Contents->text(), VornUtil::ExtensionMethod::Locale("REPORT_TITLE") + "\n\n" +
                                                VornUtil::ExtensionMethod::Locale("REPORT_CONTENTS"));
    // The report is the coloured right button (and Return); the grey left one only closes.
    EXPECT_EQ(confirm->m_Label_BtnRight->text(), VornUtil::ExtensionMethod::Locale("REPORT_REPORT"));
    EXPECT_EQ(confirm->m_Label_BtnLeft->text(), VornUtil::ExtensionMethod::Locale("REPORT_NO"));
    EXPECT_EQ(confirm->DefaultButton()->node()->name(), "OnRight");
    confirm->OnLeft();
    EXPECT_TRUE(Platform::ActivityLog::TakeOpened().empty());
    Frames(30);
    // Asks again and answers through the pointer from the first time, which relies on the popup
    // object being kept and reused.
    Screen().OnReport();
    confirm->OnRight();
    const auto opened = Platform::ActivityLog::TakeOpened();
    ASSERT_EQ(opened.size(), 1u);
    const std::string to = Statics::Systems::Get(Statics::Systems::ID::HELP_TO);
    // rfind with position 0 can match only at the very start, so this tests that the address
    // begins with the expected text.
    EXPECT_EQ(opened[0].rfind("mailto:" + to + "?subject=" + App::AppCommon::EscapeURL("[신고하기] 5x5_1") + "&body=", 0), 0u)
        << opened[0];
    EXPECT_NE(opened[0].find(App::AppCommon::EscapeURL("스테이지 정보 : 5x5_1")), std::string::npos);
    // Spaces have to be written as %20. A mailto address does not treat a plus sign as a space, so
    // one would appear as a plus in the mail.
    EXPECT_EQ(opened[0].find(' '), std::string::npos);
    EXPECT_EQ(opened[0].find('+'), std::string::npos);
}

} // namespace
} // namespace AppTest
