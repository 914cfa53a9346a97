// The end of a play in-process on the real start-up: counters, mission
// flags, interstitial pacing, the screenshot, the clear popups and their
// payouts, the upload of the profile, sharing, the rewarded bonus through
// the advertising provider that fills nothing, and the fifth play's offer.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/extension_method.h"
#include "data/wl_user.h"
#include "metagame/popup_reward_alert.h"
#include "metagame/popup_stage_clear.h"
#include "metagame/popup_stage_clear_reward.h"
#include "metagame/title_test_support.h"
#include "metagame/top_hud.h"
#include "platform/button.h"
#include "platform/culture.h"
#include "platform/image.h"
#include "platform/json.h"
#include "platform/sprite.h"
#include "platform/text.h"
#include "puzzle/ingame_ui_controller.h"
#include "ui/popup_alert.h"
#include "ui/popup_confirm.h"

namespace TitleTest {
namespace {

using Platform::DateTime;
using VornUtil::ExtensionMethod;
using Strings = std::vector<std::string>;

constexpr int kClearReward = 20;  // PLAY_REWARD of the shipped tables
// The tests count the lines holding this text before and after a step; the difference is the
// number of interstitials asked for, which shows even though no advert appears.
constexpr const char* kInterstitial = "[[__ShowAd_OnGameClear__]]";

// These accessors look the popup up at each use and dereference it at once, so they may be called
// only when the popup exists.
PopupStageClear& Clear() { return *PopupManager::GetPopup<PopupStageClear>(); }
PopupStageClearReward& ClearReward() { return *PopupManager::GetPopup<PopupStageClearReward>(); }
PopupRewardAlert& RewardAlert() { return *PopupManager::GetPopup<PopupRewardAlert>(); }
Strings Stack() { return PopupManager::singleton->_popupStack; }

// Each test sets the counters, ends a play or a replay, and then reads the popup stack, the user's
// data and the recorded uploads. The play starts from 500 coins and a last play on the morning of
// the same day, so a payout can be read as a difference from 500.
class StageClear : public TitleFixture {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        // The recorder is in place before the title starts, so the start-up already uses it.
        Platform::OnlineServices::SetCurrent(&uploads_);
        StartTitle();
        WLUser::SetLastPlayTime(DateTime{2026, 12, 22, 9, 0, 0});
        WLUser::SetCash(500);
    }
    // Today's counters as if `today` free slots were played.
    static void PlayedToday(int today, int plays) {
        // The two counts are separate: the first goes back to zero with a new play-day, while the
        // second counts plays over days and paces the adverts and the review question.
        WLUser::SetTodayPlayCount(today);
        WLUser::SetPlayCount(plays);
    }
    // The reward is read from the table, so the expected sums follow the table when it changes.
    // Row 3 belongs to the third slot of the day.
    int MissionReward(int row) { return Statics::ServerStatic::Get<Server::Static::Mission>(row)->reward; }
    // The stage ends; the popups open at the end of the frame.
    void EndPlay(bool mission) {
        UIController::OnPlayEnd(mission);
        Frames(2);
    }
    void EndReplay(bool mission) {
        UIController::OnRePlayEnd(mission);
        Frames(2);
    }
    // The coins in the latest upload. No upload, or one that cannot be parsed, gives -1, which
    // cannot be mistaken for a user with 0 coins.
    int UploadedCash() const {
        if (uploads_.writes.empty()) return -1;
        const auto record = WLUser::UserJson::ParseFromJson(uploads_.writes.back().second);
        return record ? record->cash : -1;
    }

    RecordingUploads uploads_;
};

// The two counters go from 2 to 3 through one won play. Payout and upload are checked while both
// popups are still open, so the coins must be given when the popups open and not when they are
// closed.
TEST_F(StageClear, ThirdPlayWithItsMissionCountsPaysAndOffersThePaidFourth) {
    PlayedToday(2, 2);
    UIController::PlayIngame();
    // Counted after the play has started, so an advert at the start would not be taken for one at
    // the end.
    const size_t adsBefore = LinesContaining(kInterstitial);
    EndPlay(true);

    EXPECT_TRUE(WLUser::Mission_3());
    EXPECT_EQ(WLUser::LastPlayStep_3(), 1);
    EXPECT_EQ(WLUser::TodayPlayCount(), 3);
    EXPECT_EQ(WLUser::PlayCount(), 3);
    EXPECT_EQ(WLUser::LastPlayTime(), AppTest::AppFixture::kNow);
    EXPECT_EQ(LinesContaining(kInterstitial), adsBefore + 1) << "a won mission after slot 1 asks for an interstitial";
    EXPECT_EQ(Stack(), (Strings{"PopupStageClear", "PopupStageClearReward"}));
    // After three plays the next one costs coins, so the button with the price is shown in place
    // of the free one.
    EXPECT_TRUE(Clear().m_PlayExtraBtn->activeSelf());
    EXPECT_FALSE(Clear().m_PlayFreeBtn->activeSelf());
    EXPECT_EQ(Clear().m_PlayCost->text(), "100");
    EXPECT_EQ(ClearReward().m_Contents->text(), "x20");
    const int mission = MissionReward(3);
    EXPECT_EQ(WLUser::Cash(), 500 + kClearReward + mission);
    // One upload carries both payouts. An upload made before the coins were added, or one for each
    // payout, would fail here.
    ASSERT_EQ(uploads_.writes.size(), 1u);
    EXPECT_EQ(uploads_.writes[0].first, "users/player-1");
    EXPECT_EQ(UploadedCash(), 500 + kClearReward + mission) << "the upload holds the clear and mission coins";
    EXPECT_TRUE(MetaGame::TopHud::singleton->m_MissionG->activeSelf()) << "the won mission's banner";
}

// today and plays are the counts before the play ends, so today is also the zero-based slot that
// is being ended.
struct PacingCase {
    const char* name;
    int today, plays, rewardAds;
    bool mission;
    bool interstitial;
};

class StageClearPacing : public StageClear, public ::testing::WithParamInterface<PacingCase> {};

// The play is ended without being started, so the result rests on the counters and the mission
// alone.
TEST_P(StageClearPacing, InterstitialAfterTheSecondSlot) {
    const PacingCase& c = GetParam();
    PlayedToday(c.today, c.plays);
    WLUser::SetRewardAdsCount(c.rewardAds);
    const size_t before = LinesContaining(kInterstitial);
    EndPlay(c.mission);
    EXPECT_EQ(LinesContaining(kInterstitial), before + (c.interstitial ? 1 : 0));
}

// A mission won in slot 1 asks for nothing, and one won in slot 2 asks even after five rewarded
// adverts. Without a mission, slot 2 stays quiet after 2 plays and asks after 3, and a player who
// has watched two rewarded adverts is left alone in slot 3 after 9 plays.
INSTANTIATE_TEST_SUITE_P(
    Ads, StageClearPacing,
    ::testing::Values(PacingCase{"slot1_mission", 1, 1, 0, true, false},
                      PacingCase{"slot2_mission", 2, 2, 5, true, true},
                      PacingCase{"slot2_no_mission_early_player", 2, 2, 0, false, false},
                      PacingCase{"slot2_no_mission_third_play_on", 2, 3, 0, false, true},
                      PacingCase{"slot3_no_mission_watches_videos", 3, 9, 2, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageClear, ReplayWinsTheMissionOnceAndMovesNoProgress) {
    PlayedToday(2, 7);
    WLUser::SetLastPlayStep_2(4);
    // The argument is the zero-based slot, so 1 is the second one. Its last finished step is 4,
    // which makes the stage "7x7_4".
    UIController::RePlayIngame(1);
    EXPECT_EQ(WLUser::StageName, "7x7_4");
    EndReplay(true);
    const int reward = MissionReward(2);
    EXPECT_TRUE(WLUser::Mission_2());
    // A replay pays the mission alone: the 20 coins for a clear are missing from the sum, and so
    // is the popup that would show them.
    EXPECT_EQ(WLUser::Cash(), 500 + reward);
    EXPECT_EQ(Stack(), (Strings{"PopupStageClear", "PopupRewardAlert"}));
    EXPECT_EQ(RewardAlert().m_Contents->text(), "x" + std::to_string(reward));
    EXPECT_EQ(RewardAlert().m_Title->text(), ExtensionMethod::Locale("MISSION_REWARD_TITLE"));
    EXPECT_TRUE(Clear().m_ExitBtnT->activeSelf());
    // There is no next play to offer after a replay, so the exit button is the one that is left,
    // at its place for standing alone.
    EXPECT_EQ(Clear().m_ExitBtnT->anchoredPosition(), PopupStageClear::kExitOnlyPosition);
    EXPECT_FALSE(Clear().m_PlayFreeBtn->activeSelf());
    EXPECT_FALSE(Clear().m_PlayExtraBtn->activeSelf());
    EXPECT_EQ(UploadedCash(), 500 + reward);
    // The counters and the step keep the values set at the start. A replay that moved them would
    // use up one of the day's plays or skip a stage.
    for (auto [value, want] : {std::pair{WLUser::PlayCount(), 7}, {WLUser::TodayPlayCount(), 2},
                               {WLUser::LastPlayStep_2(), 4}}) {
        EXPECT_EQ(value, want);
    }
    EXPECT_EQ(WLUser::LastPlayTime(), (DateTime{2026, 12, 22, 9, 0, 0}));

    // Closing the alert hides the banner; the same mission again pays nothing, and shows no advert.
    RewardAlert().m_OkButton->GetComponent<Platform::Button>()->InvokeClick();
    EXPECT_FALSE(MetaGame::TopHud::singleton->m_MissionG->activeSelf());
    // The clear popup is closed as well, so the second replay starts from the title and its stack
    // can be compared as a whole.
    Clear().OnLeft();
    Frames(20);
    UIController::RePlayIngame(1);
    const size_t ads = LinesContaining(kInterstitial);
    EndReplay(true);
    EXPECT_EQ(LinesContaining(kInterstitial), ads);
    EXPECT_EQ(WLUser::Cash(), 500 + reward);
    EXPECT_EQ(Stack(), Strings{"PopupStageClear"});
    // The single upload is the one from the first win; the second replay gained nothing and sends
    // nothing.
    EXPECT_EQ(uploads_.writes.size(), 1u);
}

// The house interstitial is drawn in the game's own window: asked for before
// the board's picture, it would be the picture the clear popup shows and shares.
TEST_F(StageClear, TheInterstitialOpensOnlyOnceTheBoardIsCaptured) {
    // Both ways of ending are tried with a mission that is still open: the daily play wins that of
    // the third slot, the replay that of the second. A mission already won would ask for no
    // advert, and the last check would fail.
    for (const bool replay : {false, true}) {
        SCOPED_TRACE(replay ? "replay" : "daily play");
        PlayedToday(2, 2);
        WLUser::SetLastPlayStep_2(4);
        if (replay) {
            UIController::RePlayIngame(1);
        } else {
            UIController::PlayIngame();
        }
        // The picture of the round before is dropped, so one found later must come from this play.
        Title().screenShot.reset();
        const size_t before = LinesContaining(kInterstitial);
        if (replay) {
            UIController::OnRePlayEnd(true);
        } else {
            UIController::OnPlayEnd(true);
        }
        // The end of the play has been called, but no frame has passed: neither the picture nor
        // the advert may be there yet. Both arrive in the frames that follow.
        EXPECT_EQ(LinesContaining(kInterstitial), before) << "no advert over the board before its picture";
        EXPECT_EQ(Title().screenShot, nullptr);
        Frames(2);
        EXPECT_NE(Title().screenShot, nullptr);
        EXPECT_EQ(LinesContaining(kInterstitial), before + 1) << "the won mission's advert, after the picture";
        CloseAllPopups();
    }
}

// step1 is the last finished step of the first slot, which decides whether another play-day can be
// offered.
struct FifthCase {
    const char* name;
    int step1;
    bool offersNextDay;
};

class StageClearFifth : public StageClear, public ::testing::WithParamInterface<FifthCase> {};

// Four plays are done and this ends the fifth, the last of the day. The next play-day can be
// started at once for 150 coins, as long as its first stage exists.
TEST_P(StageClearFifth, DayDoneAlertAndTheNextPlayDayAtTheLastPrice) {
    const FifthCase& c = GetParam();
    PlayedToday(4, 4);
    WLUser::SetPaidPlayCount(4);
    WLUser::SetLastPlayStep_1(c.step1);
    // The mission is set as won so that the check at the end can see the new play-day clear it.
    WLUser::SetMission_1(true);
    EndPlay(false);
    // The alert lies between the clear popup and its reward, which is why the popups are closed
    // below in the order reward, alert, clear.
    EXPECT_EQ(Stack(), (Strings{"PopupStageClear", "PopupAlert", "PopupStageClearReward"}));
    EXPECT_NE(PopupManager::GetPopup<PopupAlert>()->m_Contents->text().find("23"), std::string::npos);
    EXPECT_EQ(PopupManager::GetPopup<PopupAlert>()->m_Label_BtnOK->text(), ExtensionMethod::Locale("STAGECLEAR_LEBEL_OK"));
    // One of the two buttons is shown, depending on the season: the paid next play or the exit.
    EXPECT_EQ(Clear().m_PlayExtraBtn->activeSelf(), c.offersNextDay);
    EXPECT_EQ(Clear().m_ExitBtnT->activeSelf(), !c.offersNextDay);
    EXPECT_FALSE(Clear().m_PlayFreeBtn->activeSelf());
    if (!c.offersNextDay) {
        EXPECT_EQ(Clear().m_ExitBtnT->anchoredPosition(), PopupStageClear::kExitOnlyPosition);
        return;
    }
    EXPECT_EQ(Clear().m_Label_BtnRight->text(), ExtensionMethod::Locale("STAGECLER_PREVIEW"));
    EXPECT_EQ(Clear().m_PlayCost->text(), "150") << "never 2,147,483,647";
    EXPECT_EQ(Clear()._continueCost, 150);

    // Taken after the clear has been paid, so the difference is just the price.
    const int cash = WLUser::Cash();
    ClearReward().OnClose();
    PopupManager::GetPopup<PopupAlert>()->OnOk();
    Clear().OnRight();
    EXPECT_EQ(WLUser::Cash(), cash - 150);
    EXPECT_EQ(WLUser::TodayPlayCount(), 0);
    EXPECT_FALSE(WLUser::Mission_1()) << "a new play-day";
    // Step 12 was the last one finished, so the paid play opens "5x5_13".
    EXPECT_EQ(WLUser::StageName, "5x5_" + std::to_string(c.step1 + 1));
    EXPECT_TRUE(InGame::UIController::IsIngamePlaying());
}

// With step 250 finished there is no further stage in the first slot, so just the exit remains.
INSTANTIATE_TEST_SUITE_P(Fifth, StageClearFifth,
                         ::testing::Values(FifthCase{"season_goes_on", 12, true}, FifthCase{"season_done", 250, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageClear, NotEnoughCoinsForThePaidPlayOpensTheCoinShopOverThePopup) {
    PlayedToday(3, 3);
    // The clear adds 20 coins, which makes 50, still less than the 100 that the fourth play costs.
    WLUser::SetCash(30);
    EndPlay(false);
    ClearReward().OnClose();
    const int cash = WLUser::Cash();
    Clear().OnRight();
    EXPECT_EQ(WLUser::Cash(), cash);
    // The refused play is not counted as paid, and the clear popup stays under the shop, so the
    // player can come back to it with more coins.
    EXPECT_EQ(WLUser::PaidPlayCount(), 0);
    EXPECT_EQ(Stack(), (Strings{"PopupStageClear", "PopupCashShop"}));
}

// The bonus must be tied to an advert that was really watched. Here none is shown, so neither the
// coins nor the count of rewarded adverts move, yet the reward popup closes and the mission banner
// goes.
TEST_F(StageClear, RewardedBonusWithoutAnAdvertPaysNothing) {
    PlayedToday(0, 0);
    EndPlay(true);
    EXPECT_EQ(ClearReward().m_Reward->text(), "x30");
    EXPECT_EQ(ClearReward().m_RewardBtnLale->text(), ExtensionMethod::Locale("STAGECLER_REWARD_LABEL"));
    const int cash = WLUser::Cash();
    ClearReward().OnBonus();
    Frames(3);
    EXPECT_EQ(WLUser::Cash(), cash);
    EXPECT_EQ(WLUser::RewardAdsCount(), 0);
    EXPECT_EQ(Stack(), Strings{"PopupStageClear"});
    EXPECT_FALSE(MetaGame::TopHud::singleton->m_MissionG->activeSelf());
}

// lastShare is left empty for a player who has never shared; the user's time is then not touched.
struct ShareCase {
    const char* name;
    std::optional<DateTime> lastShare;
    bool pays;
};

class StageClearShare : public StageClear, public ::testing::WithParamInterface<ShareCase> {};

// The first share pays 20 coins when the day allows it, and the second must not, whatever the
// first did. The mark that promises the coins goes away with the payout.
TEST_P(StageClearShare, OncePerDayOfTheMonth) {
    const ShareCase& c = GetParam();
    if (c.lastShare) WLUser::SetLastShareTime(*c.lastShare);
    EndPlay(false);
    ClearReward().OnClose();
    EXPECT_EQ(Clear().m_ShareRewardG->activeSelf(), c.pays);
    const int cash = WLUser::Cash();
    Clear().OnShare();
    EXPECT_EQ(WLUser::Cash(), cash + (c.pays ? 20 : 0));
    Clear().OnShare();
    EXPECT_EQ(WLUser::Cash(), cash + (c.pays ? 20 : 0)) << "a second share the same day pays nothing";
    EXPECT_FALSE(Clear().m_ShareRewardG->activeSelf());
    if (c.pays) {
        EXPECT_EQ(RewardAlert().m_Title->text(), ExtensionMethod::Locale("SHARE_REWARD_TITLE"));
        // Checked for the paying cases, where the share is recorded at the current time; this is
        // what stops the second payout.
        EXPECT_EQ(WLUser::LastShareTime(), AppTest::AppFixture::kNow);
    }
}

// The day of the month is what counts: the 21st differs from today's 22nd and pays, while 22
// November has the same number as 22 December and does not.
INSTANTIATE_TEST_SUITE_P(
    Share, StageClearShare,
    ::testing::Values(ShareCase{"never_shared", std::nullopt, true},
                      ShareCase{"yesterday", DateTime{2026, 12, 21, 20, 0, 0}, true},
                      ShareCase{"this_morning", DateTime{2026, 12, 22, 8, 0, 0}, false},
                      ShareCase{"same_day_last_month", DateTime{2026, 11, 22, 8, 0, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The picture has two holders, the controller and the clear popup, and each lets go at its own
// time. The popup must not lose it while it is still visible.
TEST_F(StageClear, ScreenshotIsThePlaygroundAndIsReleasedAfterThePopupCloses) {
    PlayedToday(0, 0);
    UIController::PlayIngame();
    Frames(1);
    // The area is read while the stage is on the screen, before the end of the play can change it.
    const Platform::Rect area = InGame::UIController::GetPlayGroundRectInScreenSpace();
    EndPlay(false);
    ASSERT_NE(Title().screenShot, nullptr);
    // One pixel of difference is allowed, as the area may have fractions and the picture has whole
    // pixels.
    EXPECT_NEAR(Title().screenShot->width, area.width, 1);
    EXPECT_NEAR(Title().screenShot->height, area.height, 1);
    ASSERT_NE(Clear().m_ScreenShot->sprite(), nullptr);
    EXPECT_EQ(Clear().m_ScreenShot->sprite()->width(), Title().screenShot->width);
    EXPECT_EQ(Clear()._screenShot, Title().screenShot);

    ClearReward().OnClose();
    Clear().OnClose();
    EXPECT_TRUE(Title().m_Title->activeSelf()) << "closing returns to the title";
    // At sixty frames a second this is half a second: the popup is hidden and has dropped the
    // picture, but the controller's second is not over. The 40 frames further down bring the total
    // to 70, past it.
    Frames(30);
    EXPECT_EQ(Clear()._screenShot, nullptr) << "the hidden popup dropped it";
    EXPECT_NE(Title().screenShot, nullptr) << "the controller keeps it a second";
    Frames(40);
    EXPECT_EQ(Title().screenShot, nullptr);
}

// plays is the count after the play has ended, the one the question goes by.
struct ReviewCase {
    int plays;
    bool asked;
    bool shows;
};

// 12 is a multiple of six and asks, 13 is not, and 18 would ask but the player has been asked
// before.
TEST_F(StageClear, EverySixthPlayClosingAsksForAReviewUnlessAsked) {
    // The popup shows its title in capitals, so the expected text is raised in the same way before
    // comparing.
    const std::string question = Platform::Culture::ToUpper(ExtensionMethod::Locale("ENJOY_TITLE"));
    for (const ReviewCase& c : {ReviewCase{12, false, true}, ReviewCase{13, false, false}, ReviewCase{18, true, false}}) {
        App::AppCommon::SetIsReviewAsk(c.asked);
        // One less than the case says, because ending the play adds one: 11 becomes 12.
        PlayedToday(0, c.plays - 1);
        EndPlay(false);
        ClearReward().OnClose();
        Clear().OnClose();
        // The cast gives null when another popup, or none, is on top. Comparing the title then
        // tells the review question from other confirmations.
        auto* confirm = dynamic_cast<PopupConfirm*>(PopupManager::GetCurrentPopup());
        const bool asked = confirm && confirm->m_Title && confirm->m_Title->text() == question;
        EXPECT_EQ(asked, c.shows) << c.plays;
        // The question is closed so that it cannot be found on top again in the next case.
        if (confirm) confirm->OnClose();
        Frames(20);
    }
}

} // namespace
} // namespace TitleTest

namespace TitleTest {
namespace {

// The desktop may blank the screen on the title and under the clear popups,
// never while the stage is being played.
TEST_F(StageClear, TheScreensaverIsBlockedOnlyWhileTheStageIsPlayed) {
    // The state is read anew at each call, since it has to change with the screens.
    auto allowed = [] { return Platform::AppControl::Current().screenSaverAllowed(); };
    EXPECT_TRUE(allowed()) << "title";
    UIController::OnPlay();
    // The frames give the stage time to start. The assert then makes sure that it is being played,
    // as the next check would mean nothing otherwise.
    Frames(3);
    ASSERT_TRUE(InGame::UIController::IsIngamePlaying());
    EXPECT_FALSE(allowed()) << "playing";
    EndPlay(false);
    Frames(1);
    EXPECT_TRUE(allowed()) << "clear popups";
    ClearReward().OnClose();
    Clear().OnClose();
    Frames(30);
    EXPECT_FALSE(InGame::UIController::IsIngamePlaying());
    EXPECT_TRUE(allowed()) << "back on the title";
}

} // namespace
} // namespace TitleTest
