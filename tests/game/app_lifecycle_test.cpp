// The application object after start-up: the back key, the quit dialog and
// exit, focus changes, delayed calls, the Systems accessors, the version
// check and the URL escaping of the mails.
#include "game/app_test_support.h"

#include "game/dev_stage.h"
#include "platform/app_control.h"
#include "platform/input.h"
#include "puzzle/board.h"
#include "ui/popup_alert.h"
#include "ui/popup_confirm.h"

namespace AppTest {
namespace {

using App::AppCommon;
using Platform::KeyCode;

// Starts each test with a recording title screen in place and the first 5x5 stage open on top of
// it, so the back key has a puzzle to act on and title calls can be counted.
class Lifecycle : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Must come before Start(), because start-up decides by it: with a title screen it shows
        // the title, without one it goes straight to the developer's stage.
        App::Wordlace::SetTitleScreen(&title_);
        Start();
        // With a title screen the start-up shows it; the stage is opened by hand.
        ASSERT_EQ(title_.shownTitle, 1);
        ASSERT_TRUE(App::DevStage::Play(5, 1));
        Frames(2);
    }

    // Gives an empty string when no popup is open, which the tables use to say that no question is
    // asked.
    static std::string TopPopup() {
        Popup* popup = PopupManager::GetCurrentPopup();
        return popup ? popup->node()->name() : "";
    }

    // Enters the first letter of the current word through its button.
    void EnterOneLetter() {
        const std::string letter = InGame::Engine::GetCurrentBlockText();
        ASSERT_TRUE(Screen().PressLetter(letter));
    }

    RecordingTitle title_;
};

TEST_F(Lifecycle, BackKeyWithTheOverlayShownAndAPopupOpenHidesTheOverlayAndClosesThePopupInOnePress) {
    // The three keys are one back key to the game, so each gets the same round. The overlay and
    // the popup are both put up again because the press before took both away.
    for (const KeyCode key : {KeyCode::Escape, KeyCode::Backspace, KeyCode::Back}) {
        title_.ShowLoading();
        AppObject().ShowAlert("title", "contents", "OK");
        ASSERT_EQ(AppCommon::GetPopupCount(), 1);
        const int entriesBefore = InGame::Engine::IsAvailableRevert();
        Key(key);
        EXPECT_FALSE(title_.loading) << static_cast<int>(key);
        EXPECT_EQ(AppCommon::GetPopupCount(), 0) << static_cast<int>(key);
        EXPECT_EQ(InGame::Engine::IsAvailableRevert(), entriesBefore) << "the puzzle does not see the key";
        // Half a second at sixty frames a second, so the closing popup is out of the way before
        // the next key.
        Frames(30);
    }
}

// One row of the back key's order of precedence. The number of entries counts for nothing when the
// puzzle is hidden, as none are made then.
struct BackKeyCase {
    const char* name;
    bool inGame;
    int entries;
    // What the key did: an entry taken back, the leave-stage question, the quit question.
    int entriesAfter;
    const char* popup;
};

TEST_F(Lifecycle, BackKeyOrderInAndOutOfThePuzzle) {
    const BackKeyCase cases[] = {
        {"two entries: the last is taken back", true, 2, 1, ""},
        {"one entry: taken back", true, 1, 0, ""},
        {"no entry: the leave-stage question", true, 0, 0, "Popup_Alert"},
        {"off the puzzle: the quit question", false, 0, 0, "Popup_Confirm"},
    };
    for (const BackKeyCase& c : cases) {
        // The first case leaves one entry on the board, so the loop below takes back leftovers
        // before the case makes its own; otherwise the counts would carry over.
        SCOPED_TRACE(c.name);
        while (InGame::Engine::IsAvailableRevert()) InGame::Engine::Revert();
        InGame::UIController::SetVisible(c.inGame);
        if (c.inGame) {
            for (int i = 0; i < c.entries; ++i) EnterOneLetter();
        }
        Key(KeyCode::Backspace);
        // Counts the cells of the current question in the Select state, each comparison adding 0
        // or 1. This reads the board itself instead of trusting the revert call, so two entries
        // and one press must leave 1.
        int entries = 0;
        for (Block* cell : InGame::Engine::CurrentQuestionBlocks()) entries += cell->m_State == Block::State::Select;
        EXPECT_EQ(entries, c.entriesAfter);
        EXPECT_EQ(TopPopup(), c.popup);
        while (AppCommon::GetPopupCount() > 0) AppCommon::CloseCurrentPopup();
        Frames(30);
    }
}

TEST_F(Lifecycle, TheQuitQuestionFlushesAndLeavingEndsTheLoopAfterATenthOfASecond) {
    // With the puzzle hidden the key leads to the quit question; with it visible and no entry made
    // it would ask about leaving the stage.
    InGame::UIController::SetVisible(false);
    Key(KeyCode::Escape);
    // The pointer is used again after the second Escape, so the test relies on the popup object
    // being kept and reused when it is closed.
    auto* confirm = PopupManager::GetPopup<PopupConfirm>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(TopPopup(), "Popup_Confirm");
    EXPECT_EQ(confirm->m_Contents->text(), VornUtil::ExtensionMethod::Locale("QUIT_CONTENTS"));
    EXPECT_EQ(confirm->m_Label_BtnRight->text(), VornUtil::ExtensionMethod::Locale("QUIT_QUIT"));
    EXPECT_EQ(confirm->m_Label_BtnLeft->text(), VornUtil::ExtensionMethod::Locale("QUIT_CANCEL"));
    // Cancel closes it and nothing ends.
    confirm->OnLeft();
    Frames(40);
    EXPECT_EQ(AppCommon::GetPopupCount(), 0);
    EXPECT_FALSE(Platform::AppControl::Current().QuitRequested());

    Key(KeyCode::Escape);
    confirm->OnRight();
    // At sixty frames a second five frames are 0.083 s, short of the 0.1 s delay, and two more
    // make 0.117 s, just past it.
    Frames(5);
    EXPECT_FALSE(Platform::AppControl::Current().QuitRequested()) << "not before 0.1 s";
    Frames(2);
    EXPECT_TRUE(Platform::AppControl::Current().QuitRequested());
}

// One absence from the game. The two logged lines tell the outcomes apart, since a skipped advert
// leaves its own trace instead of just silence.
struct FocusCase {
    const char* name;
    double loadedFor;   // seconds since the main screen loaded when focus goes
    double away;        // seconds away
    bool skipPauseAd;
    bool pauseAdv;      // "[[__ShowAd_OnPauseScreen__]]" logged
    bool skipLogged;    // "_______skipPauseAd___________" logged
};

// The limit is strict: 600 frames away are exactly 10 s and bring nothing, 630 frames are 10.5 s
// and bring the advert unless it is being skipped.
TEST_F(Lifecycle, FocusChanges) {
    const FocusCase cases[] = {
        {"away exactly 10 s: nothing", 40, 10.0, false, false, false},
        {"away 10.5 s: the pause advert", 40, 10.5, false, true, false},
        {"away 10.5 s while skipping: only the skip line", 40, 10.5, true, false, true},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the counts below belong to this case and not to the one before.
        log_.lines.clear();
        AppObject().skipPauseAd = c.skipPauseAd;
        // Tops up the time since the load to the wanted 40 s, well clear of the first five seconds
        // in which focus changes are ignored. Later cases are already past it, so the difference
        // is negative and no frames run.
        const int framesToLoad = static_cast<int>(c.loadedFor * 60) - static_cast<int>(Platform::Time::timeSinceLevelLoad() * 60);
        if (framesToLoad > 0) Frames(framesToLoad);
        Platform::AppFocus::Notify(false);
        Frames(static_cast<int>(c.away * 60));
        Platform::AppFocus::Notify(true);
        EXPECT_EQ(LinesContaining("[[__ShowAd_OnPauseScreen__]]"), c.pauseAdv ? 1u : 0u);
        EXPECT_EQ(LinesContaining("_______skipPauseAd___________"), c.skipLogged ? 1u : 0u);
        // 700 frames are about 11.7 s, so the wait of this case cannot reach into the next one.
        Frames(700);  // the interstitial wait (10 s) runs out
    }
}

TEST_F(Lifecycle, AFocusChangeWithinFiveSecondsOfTheLoadIsIgnored) {
    // The test is meaningless once five seconds have passed, so it stops here if the set-up ever
    // takes that long.
    ASSERT_LT(Platform::Time::timeSinceLevelLoad(), 5);
    // A marker value: if it is unchanged after the focus loss, the pause time was not recorded.
    AppCommon::_pauseTime = 1.25f;
    Platform::AppFocus::Notify(false);
    EXPECT_FLOAT_EQ(AppCommon::_pauseTime, 1.25f);
    Platform::AppFocus::Notify(true);
    // Adds 300 frames, five seconds, to the time already run, which takes the next focus loss past
    // the limit, so the pause time is overwritten with the real time.
    Frames(5 * 60);
    Platform::AppFocus::Notify(false);
    EXPECT_NEAR(AppCommon::_pauseTime, Platform::Time::realtimeSinceStartup(), 1e-3);
    Platform::AppFocus::Notify(true);
}

// Half a second is thirty frames: nothing after 29, the call on the 30th, and a further second
// shows that it does not repeat.
TEST_F(Lifecycle, DelayCallRunsOnceAfterItsGameTime) {
    int calls = 0;
    AppObject().DelayCall([&] { ++calls; }, 0.5f);
    Frames(29);
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_EQ(calls, 1);
    Frames(60);
    EXPECT_EQ(calls, 1);
}

struct VersionCase {
    const char* app;
    const char* minimum;
    bool ok;
};

TEST_F(Lifecycle, CheckVersionComparesMajorMinorPatchWithMissingPartsAsZero) {
    const VersionCase cases[] = {
        {"1.2", "1.2.1", false},     // 1,002,000 against 1,002,001
        {"1.2.1", "1.2.1", true},
        {"1.10.0", "1.9.9", true},   // numbers, not text
        {"2.0.0", "10.0.0", false},
        {"1.2.x", "1.2.0", true},    // a part that is not a number is 0
        {"0.1.0", "", true},         // no minimum at all
    };
    using Statics::RemoteConfig;
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(std::string(c.app) + " vs " + c.minimum);
        // Emptied first, so an empty minimum leaves the entry missing altogether instead of stored
        // as empty text.
        RemoteConfig::key_by_id.clear();
        if (*c.minimum) RemoteConfig::key_by_id[RemoteConfig::ID::MIN_VERSION_AOS] = c.minimum;
        RemoteConfig::key_by_id[RemoteConfig::ID::MARKET_VERSION_AOS] = "https://store.example.org/wordlace";
        AppCommon::SetVersion(c.app);
        Platform::ActivityLog::TakeOpened();
        // The check acts as well as answers: a version that is too low opens the market link and
        // asks the application to quit, so both effects are looked at below.
        EXPECT_EQ(AppObject().CheckVersion(), c.ok);
        const auto opened = Platform::ActivityLog::TakeOpened();
        EXPECT_EQ(opened.size(), c.ok ? 0u : 1u);
        if (!c.ok && !opened.empty()) {
            EXPECT_EQ(opened[0], "https://store.example.org/wordlace");
        }
        EXPECT_EQ(Platform::AppControl::Current().QuitRequested(), !c.ok);
        if (!c.ok) break;  // the loop has ended
    }
}

TEST_F(Lifecycle, SystemsAccessorsReadTheirEntries) {
    EXPECT_EQ(AppCommon::INIT_CASH(), VornUtil::ExtensionMethod::IntValue(Statics::Systems::Get(Statics::Systems::ID::INIT_CASH)));
    EXPECT_GT(AppCommon::INIT_CASH(), 0);
    EXPECT_EQ(AppCommon::REVIEW_URL(), Statics::Systems::Get(Statics::Systems::ID::MARKET_URL_AOS));
    // PREVIEW_AD_REWARD is read once; a part that is not a number gives 0.
    Statics::Systems::key_by_id[Statics::Systems::ID::PREVIEW_AD_REWARD] = "10:x:30";
    EXPECT_EQ(AppCommon::AD_SHOW_REWARDS(), (std::vector<int>{10, 0, 30}));
    Statics::Systems::key_by_id[Statics::Systems::ID::PREVIEW_AD_REWARD] = "1:2";
    EXPECT_EQ(AppCommon::AD_SHOW_REWARDS(), (std::vector<int>{10, 0, 30}));
}

TEST(EscapeUrl, SpacesBecomePercentTwentyAndEveryOtherByteOutsideTheSafeSetIsEncoded) {
    // The text is encoded byte by byte in UTF-8, so one Hangul syllable gives three escapes, the
    // first being %EC%8B%A0. A space becomes %20 and a real plus %2B, so a mail program cannot
    // confuse the two.
    const std::pair<const char*, const char*> cases[] = {
        {"[신고하기] 5x5_1", "%5B%EC%8B%A0%EA%B3%A0%ED%95%98%EA%B8%B0%5D%205x5_1"},
        {"a+b c", "a%2Bb%20c"},
        {"line\nfeed", "line%0Afeed"},
        {"safe-_.*", "safe-_.*"},
        {"&=?", "%26%3D%3F"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(AppCommon::EscapeURL(in), out) << in;
}

} // namespace
} // namespace AppTest
