// The game services as the title uses them: a daily clear posted to the
// boards, the rankings popup over what the service answers (or does not), and
// the display name changed in the account popup, and Backspace in its fields.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/app_common.h"
#include "data/extension_method.h"
#include "metagame/popup_account.h"
#include "metagame/popup_leaderboard.h"
#include "metagame/title_test_support.h"
#include "platform/game_services.h"
#include "platform/input.h"
#include "platform/main_thread_queue.h"

namespace TitleTest {
namespace {

using MetaGame::PopupAccount;
using MetaGame::PopupLeaderboard;
using VornUtil::ExtensionMethod;

// A service that answers at once from what the test sets, and keeps what it was sent.
struct FakeGameServices : Platform::GameServices {
    // These two flags separate two failures: without a sign-in the popup does not ask for a board
    // at all, while with boardOk false it asks and gets a failed answer.
    bool signedIn = true;
    bool boardOk = true;
    Platform::Board board;
    Platform::NameAnswer nameAnswer = Platform::NameAnswer::Taken;
    // Stage name and solve time in seconds, in the order they were posted.
    std::vector<std::pair<std::string, long long>> clears;
    std::vector<Platform::BoardKind> boardsAsked;
    std::vector<std::string> namesSent;

    bool IsSignedIn() const override { return signedIn; }
    // The clear is recorded before the callback runs, and the callback runs inside this call. It
    // may be empty, in which case the clear is still kept.
    void PostClear(const std::string& stage, long long seconds, ClearCallback done) override {
        clears.emplace_back(stage, seconds);
        if (done) done(Platform::ClearAnswer::Taken);
    }
    void LoadBoard(Platform::BoardKind kind, BoardCallback done) override {
        // The kind is noted before the hold is looked at, so boardsAsked also counts the questions
        // that are still waiting for an answer.
        boardsAsked.push_back(kind);
        if (holdAnswers) {
            held.push_back(done);
            return;
        }
        // The answer comes from the main thread queue and not from inside the call. boardOk and
        // board are read when the queue runs it, so a test that changes them before the next
        // frames changes the answer.
        Platform::MainThreadQueue::Post([this, done] { done(boardOk, board); });
    }
    // While this is set, LoadBoard stores its callbacks in held in the order of asking, and the
    // test calls them itself, in whatever order it wants to try.
    bool holdAnswers = false;
    std::vector<BoardCallback> held;
    void LoadDisplayName(NameCallback done) override { done(Platform::NameAnswer::Taken, "Player0420"); }
    // The second argument of the callback depends on the first: the accepted name when the answer
    // is Taken, otherwise a message. The popup must therefore look at the answer before it shows
    // the text as a name.
    void SetDisplayName(const std::string& name, NameCallback done) override {
        namesSent.push_back(name);
        done(nameAnswer, nameAnswer == Platform::NameAnswer::Taken ? name : "that name is not allowed");
    }
};

// The fake service is put in place after the title has started, and each test then changes its
// fields to choose the next answer. English is set because some labels are compared with literal
// text such as "Rankings".
class RankingsTest : public TitleFixture {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        StartTitle();
        App::AppCommon::SetLanguage(App::AppCommon::ELanguage::En);
        Platform::GameServices::SetCurrent(&services_);
    }
    void TearDown() override {
        // The service is a member of the fixture and goes away with it, so the global pointer is
        // cleared first; otherwise it would point at a destroyed object.
        Platform::GameServices::SetCurrent(nullptr);
        TitleFixture::TearDown();
    }
    // Names such as "Rank" and "Time" occur in the board's rows and in the player's own line, so
    // the search starts at a given node. A missing node, or one without a text, gives "<missing>",
    // which fails a comparison readably instead of crashing.
    static std::string TextOf(Platform::Node* under, const std::string& name) {
        Platform::Node* node = under ? under->FindDescendant(name) : nullptr;
        auto* text = node ? node->GetComponent<Platform::Text>() : nullptr;
        return text ? text->text() : "<missing>";
    }
    static Platform::Node* Popup(const char* name) { return Named(name); }

    FakeGameServices services_;
};

TEST_F(RankingsTest, ADailyClearIsPostedWithItsStageAndSolveTimeAndAReplayIsNot) {
    UIController::PlayIngame();
    Frames(300);  // five seconds
    UIController::OnPlayEnd(false);
    Frames(2);
    ASSERT_EQ(services_.clears.size(), 1u);
    EXPECT_EQ(services_.clears[0].first, "5x5_1");
    // 300 frames make five seconds, so one frame is a sixtieth; the upper bound leaves room for
    // the frames around the end of the play.
    EXPECT_GE(services_.clears[0].second, 5);
    EXPECT_LE(services_.clears[0].second, 6);

    UIController::RePlayIngame(0);
    Frames(60);
    UIController::OnRePlayEnd(false);
    Frames(2);
    // The count is still the one from the daily play: ending a replay posts nothing.
    EXPECT_EQ(services_.clears.size(), 1u);
}

TEST_F(RankingsTest, TheRankingsShowTheBoardTheOwnLineAndWhatTheServiceCouldNotGive) {
    // Two players share rank 2, so the third row, the node named "2" after its index, must show
    // the rank from the board and not its position, which would give 3. The 560 seconds of the
    // first row are 9 * 60 + 20, shown as "9:20".
    services_.board.top = {{1, "가로세로퀸", 8, 560, false}, {2, "Player0420", 3, 200, true}, {2, "Mia", 3, 200, false}};
    services_.board.you = Platform::BoardLine{2, "Player0420", 3, 200, true};
    UIController::OnRanking();
    Frames(20);
    auto* popup = PopupManager::GetPopup<PopupLeaderboard>();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->node()->activeInHierarchy());
    EXPECT_EQ(popup->m_Title->text(), "Rankings");
    // Opening the popup asks once, for the week; the other board is asked for when ShowBoard is
    // called.
    EXPECT_EQ(services_.boardsAsked, std::vector<Platform::BoardKind>{Platform::BoardKind::Week});
    Platform::Node* content = popup->node()->FindDescendant("Content");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(TextOf(content->Find("0"), "Name"), "가로세로퀸");
    EXPECT_EQ(TextOf(content->Find("0"), "Time"), "9:20");
    EXPECT_EQ(TextOf(content->Find("2"), "Rank"), "2");
    EXPECT_TRUE(popup->m_You->activeSelf());
    EXPECT_EQ(TextOf(popup->m_You, "Rank"), "2");
    EXPECT_EQ(TextOf(popup->m_You, "Cleared"), "3");
    EXPECT_FALSE(popup->m_Status->node()->activeSelf());

    // The other board; a player without a clear there has no rank.
    services_.board.you = Platform::BoardLine{0, "Player0420", 0, 0, true};
    services_.board.top.clear();
    popup->ShowBoard(Platform::BoardKind::AllTime);
    Frames(2);
    EXPECT_EQ(services_.boardsAsked.back(), Platform::BoardKind::AllTime);
    // Rank 0 means no place on this board and is drawn as a dash, as is the time that goes with
    // it.
    EXPECT_EQ(TextOf(popup->m_You, "Rank"), "-");
    EXPECT_EQ(TextOf(popup->m_You, "Time"), "-");
    // The empty message depends on the top rows alone: it shows although the answer still brings a
    // line for the player.
    EXPECT_TRUE(popup->m_Status->node()->activeSelf());
    EXPECT_EQ(popup->m_Status->text(), ExtensionMethod::Locale("LEADERBOARD_EMPTY"));

    // A failed read, and no sign-in at all, say the service is not there.
    services_.boardOk = false;
    popup->ShowBoard(Platform::BoardKind::Week);
    Frames(2);
    EXPECT_EQ(popup->m_Status->text(), ExtensionMethod::Locale("LEADERBOARD_OFFLINE"));
    EXPECT_FALSE(popup->m_You->activeSelf());
    // The count is taken before the sign-in goes away. It stays the same after ShowBoard, and the
    // offline text is there without a frame in between, so the popup decides this itself and does
    // not wait for an answer.
    const size_t asked = services_.boardsAsked.size();
    services_.signedIn = false;
    popup->ShowBoard(Platform::BoardKind::AllTime);
    EXPECT_EQ(services_.boardsAsked.size(), asked);
    EXPECT_EQ(popup->m_Status->text(), ExtensionMethod::Locale("LEADERBOARD_OFFLINE"));
}

// The popup has to match an answer with the board it asked for last. Without that, the week's late
// answer would put its rows under the all-time heading.
TEST_F(RankingsTest, AnAnswerToAnEarlierBoardDoesNotOverwriteTheOneAskedLast) {
    services_.holdAnswers = true;
    UIController::OnRanking();
    auto* popup = PopupManager::GetPopup<PopupLeaderboard>();
    ASSERT_NE(popup, nullptr);
    popup->ShowBoard(Platform::BoardKind::AllTime);
    // Opening asked for the week, which is held[0], and ShowBoard for all time, which is held[1].
    // The size is asserted because both are indexed next.
    ASSERT_EQ(services_.held.size(), 2u);
    // All time answers first, then the week's late answer.
    services_.held[1](true, Platform::Board{{{1, "All time", 9, 900, false}}, std::nullopt});
    services_.held[0](true, Platform::Board{{{1, "This week", 2, 100, false}}, std::nullopt});
    Frames(2);
    EXPECT_EQ(popup->kind(), Platform::BoardKind::AllTime);
    ASSERT_EQ(popup->board().top.size(), 1u);
    EXPECT_EQ(popup->board().top[0].name, "All time");
}

// OnEditName works as a toggle: the first call starts the editing and the next one saves, or asks
// for a name when nothing was typed. The steps below run through an accepted, a refused, a
// Return-saved and an empty name on the same popup, so the counts of sent names add up.
TEST_F(RankingsTest, TheAccountPopupChangesTheNameInTheRankings) {
    UIController::OnClickAccount();
    Frames(20);
    auto* account = PopupManager::GetPopup<PopupAccount>();
    ASSERT_NE(account, nullptr);
    ASSERT_TRUE(account->node()->activeInHierarchy());
    EXPECT_EQ(account->m_Name->text(), "Player0420");
    EXPECT_EQ(account->m_Label_EditName->text(), ExtensionMethod::Locale("ACCOUNT_NAME_EDIT"));

    account->OnEditName();
    // Queued text is taken in on the next frame. The name comes in two parts to show that the
    // second is appended to the first.
    Platform::Input::QueueText("가로세로");
    Frames(1);
    Platform::Input::QueueText(" Ace");
    Frames(1);
    // Letters typed for the name are not a transfer code.
    EXPECT_EQ(account->m_Code->text(), "");
    // The bar is the cursor drawn while the name is edited; it is not part of the name, as the
    // text sent below shows.
    EXPECT_EQ(account->m_Name->text(), "가로세로 Ace|");
    EXPECT_EQ(account->m_Label_EditName->text(), ExtensionMethod::Locale("ACCOUNT_NAME_SAVE"));
    account->OnEditName();
    Frames(1);
    EXPECT_EQ(services_.namesSent, std::vector<std::string>{"가로세로 Ace"});
    EXPECT_EQ(account->m_Name->text(), "가로세로 Ace");
    EXPECT_NE(account->m_Contents->text().find(ExtensionMethod::Locale("ACCOUNT_NAME_DONE")), std::string::npos);

    // A refused name leaves the old one; more than 16 characters are not taken in.
    services_.nameAnswer = Platform::NameAnswer::Refused;
    account->OnEditName();
    Platform::Input::QueueText("abcdefghijklmnopqrstuvwxyz");
    Frames(1);
    // Of the 26 letters the first 16, a to p, are kept, and the same 16 are what is sent.
    EXPECT_EQ(account->m_Name->text(), "abcdefghijklmnop|");
    account->OnEditName();
    Frames(1);
    EXPECT_EQ(services_.namesSent.back(), "abcdefghijklmnop");
    EXPECT_EQ(account->m_Name->text(), "가로세로 Ace");
    EXPECT_NE(account->m_Contents->text().find(ExtensionMethod::Locale("ACCOUNT_NAME_REFUSED")), std::string::npos);

    // Return saves a name being typed, once, and leaves the popup open.
    services_.nameAnswer = Platform::NameAnswer::Taken;
    account->OnEditName();
    Platform::Input::QueueText("Mia");
    Frames(1);
    Platform::Input::QueueKey(Platform::KeyCode::Return, true);
    Platform::Input::QueueKey(Platform::KeyCode::Return, false);
    Frames(2);
    EXPECT_EQ(services_.namesSent.back(), "Mia");
    // This is the third name sent in this test. A fourth would mean that Return had saved twice,
    // for instance on the press and again on the release.
    EXPECT_EQ(services_.namesSent.size(), 3u);
    EXPECT_EQ(account->m_Name->text(), "Mia");
    EXPECT_TRUE(account->node()->activeInHierarchy());

    // Nothing typed: nothing is sent, and the popup says what to do.
    account->OnEditName();
    account->OnEditName();
    EXPECT_EQ(services_.namesSent.size(), 3u);
    EXPECT_NE(account->m_Contents->text().find(ExtensionMethod::Locale("ACCOUNT_NAME_TYPE")), std::string::npos);
}

// Backspace could also be taken for the back key, which closes a popup. While this popup is open
// it must edit the code or the name, whichever is being typed, even when there is nothing left to
// erase.
TEST_F(RankingsTest, BackspaceInTheAccountPopupErasesWhatIsTypedAndLeavesThePopupOpen) {
    using Platform::KeyCode;
    UIController::OnClickAccount();
    Frames(20);
    auto* account = PopupManager::GetPopup<PopupAccount>();
    ASSERT_NE(account, nullptr);
    const auto typeKeys = [&](std::initializer_list<KeyCode> keys) {
        for (const KeyCode key : keys) Key(key);
    };

    // The code: one letter per Backspace, and an empty code stays empty.
    typeKeys({KeyCode::A, KeyCode::B, KeyCode::C, KeyCode::D, KeyCode::E});
    // The hyphen after the fourth letter belongs to the display and is not a letter of the code.
    // Two Backspaces take E and D, and the hyphen goes with them, which leaves "ABC".
    EXPECT_EQ(account->m_Code->text(), "ABCD-E");
    typeKeys({KeyCode::Backspace, KeyCode::Backspace});
    EXPECT_EQ(account->m_Code->text(), "ABC");
    // Three letters and four Backspaces: the last one meets an empty code and must change nothing.
    typeKeys({KeyCode::Backspace, KeyCode::Backspace, KeyCode::Backspace, KeyCode::Backspace});
    EXPECT_EQ(account->m_Code->text(), "");
    EXPECT_EQ(App::AppCommon::GetPopupCount(), 1);
    EXPECT_TRUE(account->node()->activeInHierarchy());

    // The name: a whole character goes, Hangul as well as Latin.
    account->OnEditName();
    // A Hangul syllable takes three bytes in UTF-8, so erasing byte by byte would leave a broken
    // character. One Backspace takes the last syllable whole, and the next two take the other
    // syllable and the e.
    Platform::Input::QueueText("Ace가나");
    Frames(1);
    Key(KeyCode::Backspace);
    EXPECT_EQ(account->m_Name->text(), "Ace가|");
    typeKeys({KeyCode::Backspace, KeyCode::Backspace});
    EXPECT_EQ(account->m_Name->text(), "Ac|");
    // Again one more than there are letters, so just the cursor is left.
    typeKeys({KeyCode::Backspace, KeyCode::Backspace, KeyCode::Backspace});
    EXPECT_EQ(account->m_Name->text(), "|");
    EXPECT_TRUE(account->node()->activeInHierarchy());
    EXPECT_TRUE(services_.namesSent.empty());

    // Escape is still the back key.
    Key(KeyCode::Escape);
    Frames(30);
    EXPECT_EQ(App::AppCommon::GetPopupCount(), 0);
    EXPECT_FALSE(account->node()->activeInHierarchy());
}

} // namespace
} // namespace TitleTest
