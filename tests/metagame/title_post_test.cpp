// The title's post in-process on the real start-up and the shipped tables:
// the play-day rollover over (last play, now) pairs through the real
// SetPost, the four post looks, prices, stage names, the count-down target
// and its end, and the daily-bonus label.
#include <gtest/gtest.h>

#include <string>

#include "data/keyed_settings.h"
#include "data/server_static.h"
#include "data/wl_user.h"
#include "metagame/title_test_support.h"
#include "platform/animator.h"
#include "platform/image.h"
#include "platform/text.h"
#include "ui/popup_alert.h"
#include "ui/sound_manager.h"

namespace TitleTest {
namespace {

using Platform::DateTime;

// Year and month are fixed, so a case reads as day and time. Days 21, 22 and 23 serve as
// yesterday, today and tomorrow.
DateTime At(int day, int hour, int minute = 0, int second = 0) { return {2026, 12, day, hour, minute, second}; }

// --- the rollover, one row per (last play, now) ---

struct RolloverCase {
    const char* name;
    DateTime lastPlay;
    DateTime now;
    // Whether SetPost must clear the day's counters and flags for this pair of times.
    bool rolls;
};

class TitleRollover : public TitleFixture, public ::testing::WithParamInterface<RolloverCase> {};

// The counters and flags start out non-zero or true, so that a reset can be told from values that
// were never set. The outcome is read twice, from the stored values and from the look of the post,
// which SetPost chooses after the rollover.
TEST_P(TitleRollover, SetPostStartsANewPlayDayOnlyAcrossTheResetHour) {
    StartTitle();
    const RolloverCase& c = GetParam();
    WLUser::SetPlayCount(3);
    WLUser::SetPaidPlayCount(2);
    WLUser::SetTodayPlayCount(3);
    WLUser::SetMission_2(true);
    WLUser::SetBonusCoin_1(true);
    WLUser::SetLastPlayTime(c.lastPlay);
    Clock(c.now);
    Title().SetPost();
    if (c.rolls) {
        EXPECT_EQ(WLUser::TodayPlayCount(), 0);
        EXPECT_EQ(WLUser::PaidPlayCount(), 0);
        EXPECT_FALSE(WLUser::Mission_2());
        EXPECT_FALSE(WLUser::BonusCoin_1());
        EXPECT_EQ(PostMode(), "New");
    } else {
        // Three plays with a paid count of 2 against a total of 3 leave the post counting down.
        EXPECT_EQ(WLUser::TodayPlayCount(), 3);
        EXPECT_TRUE(WLUser::Mission_2());
        EXPECT_EQ(PostMode(), "CountDown");
    }
    EXPECT_EQ(WLUser::PlayCount(), 3) << "the total is never reset";
}

// The rows sit close to the edges. A play at 10:00 keeps its day at 22:59:59 and loses it at
// 23:00:00. After a play at 23:30 the day is kept at 22:20 the next evening, 22 hours 50 minutes
// later, and is turned at 22:40, 23 hours 10 minutes later. The row names become parts of the test
// names, so they may hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    PlayDay, TitleRollover,
    ::testing::Values(
        RolloverCase{"today_10_00_at_22_59", At(22, 10), At(22, 22, 59, 59), false},
        RolloverCase{"today_10_00_at_23_00", At(22, 10), At(22, 23), true},
        RolloverCase{"today_22_59_at_23_00", At(22, 22, 59, 59), At(22, 23, 0, 0), true},
        RolloverCase{"today_23_10_at_23_50", At(22, 23, 10), At(22, 23, 50), false},
        RolloverCase{"today_23_00_at_23_59", At(22, 23), At(22, 23, 59, 59), false},
        RolloverCase{"yesterday_23_30_at_22_20", At(21, 23, 30), At(22, 22, 20), false},
        RolloverCase{"yesterday_23_30_at_22_40", At(21, 23, 30), At(22, 22, 40), true},
        RolloverCase{"yesterday_23_30_at_00_10", At(21, 23, 30), At(22, 0, 10), false},
        RolloverCase{"yesterday_23_00_at_23_00", At(21, 23), At(22, 23), true},
        RolloverCase{"yesterday_21_00_at_08_00", At(21, 21), At(22, 8), true},
        RolloverCase{"yesterday_22_59_at_00_01", At(21, 22, 59), At(22, 0, 1), true},
        RolloverCase{"a_week_ago_23_30_at_01_00", At(15, 23, 30), At(22, 1), true},
        // A clock set back: a last play "tomorrow" at 23:30 keeps the day.
        RolloverCase{"tomorrow_23_30_at_10_00", At(23, 23, 30), At(22, 10), false}),
    [](const auto& info) { return std::string(info.param.name); });

// The coin word collected after a rollover stays collected at later visits of
// the same play-day, however far the last finished play lies behind; the next
// play-day clears it again.
TEST_F(TitleFixture, RolloverClearsThePlayDayOncePerPlayDay) {
    StartTitle();
    WLUser::SetTodayPlayCount(2);
    // This time is not moved again in the test. At the later visits it still lies in an older
    // play-day, so comparing it with the clock alone would clear the flags at each visit.
    WLUser::SetLastPlayTime(At(20, 10));
    Clock(At(22, 9));
    Title().SetPost();
    // The rollover must have happened before the flags are set. Otherwise the visits below would
    // prove nothing about a second one.
    ASSERT_EQ(WLUser::TodayPlayCount(), 0);
    WLUser::SetBonusCoin_1(true);
    WLUser::SetMission_1(true);
    // The last visit is one second before the reset hour, the latest moment at which the flags
    // must still stand.
    for (const DateTime& visit : {At(22, 9, 5), At(22, 15), At(22, 22, 59, 59)}) {
        Clock(visit);
        Title().SetPost();
        EXPECT_TRUE(WLUser::BonusCoin_1()) << visit.ToIso();
        EXPECT_TRUE(WLUser::Mission_1()) << visit.ToIso();
    }
    Clock(At(22, 23));
    Title().SetPost();
    EXPECT_FALSE(WLUser::BonusCoin_1()) << "the next play-day starts at 23:00";
    EXPECT_FALSE(WLUser::Mission_1());
}

// --- the post's look ---

struct PostCase {
    const char* name;
    // The paid count is on the scale of the total, not of the day: with three stages played today,
    // 15 plays against 14 paid count down, and 15 against 15 open the next play.
    int today, plays, paid, step1;
    const char* mode;
    bool replayRow;
};

class TitlePost : public TitleFixture, public ::testing::WithParamInterface<PostCase> {};

TEST_P(TitlePost, LookFollowsTheDaysCounters) {
    StartTitle();
    const PostCase& c = GetParam();
    // Keeps the counters below in the running play-day. A rollover inside ShowTitle would zero
    // them and turn the look into a new day's.
    WLUser::SetLastPlayTime(At(22, 9));
    WLUser::SetTodayPlayCount(c.today);
    WLUser::SetPlayCount(c.plays);
    WLUser::SetPaidPlayCount(c.paid);
    WLUser::SetLastPlayStep_1(c.step1);
    UIController::ShowTitle();
    EXPECT_EQ(PostMode(), c.mode);
    EXPECT_EQ(Title().m_ReplayButtons->activeSelf(), c.replayRow);
    // Buttons light up from the left, one for each stage played today: after two stages, buttons 0
    // and 1 are on and the rest are off.
    for (int i = 0; i < UIController::kSlotCount; ++i) {
        // The season's end stops before the replay row: it keeps its earlier (start-up) state.
        EXPECT_EQ(Title().m_ReplayOnbuttons[static_cast<size_t>(i)]->activeSelf(), c.replayRow && i < c.today)
            << "replay " << i;
    }
}

// The end of the season outranks the day's counters: a first-slot step of 250 gives its look with
// two stages played, and 251 gives it on a fresh day. After five stages the count-down stays but
// the paid play is gone.
INSTANTIATE_TEST_SUITE_P(
    Looks, TitlePost,
    ::testing::Values(PostCase{"nothing_played", 0, 12, 10, 3, "New", false},
                      PostCase{"two_free_played", 2, 14, 10, 5, "Played", true},
                      PostCase{"three_played_nothing_paid", 3, 15, 14, 6, "CountDown", true},
                      PostCase{"three_played_one_paid", 3, 15, 15, 6, "Played", true},
                      PostCase{"four_played_nothing_paid", 4, 16, 15, 6, "CountDown", true},
                      PostCase{"five_played", 5, 17, 16, 6, "CountDown/no paid play", true},
                      PostCase{"season_done", 2, 500, 10, 250, "CommingSoon", false},
                      PostCase{"season_done_fresh_day", 0, 500, 10, 251, "CommingSoon", false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- prices ---

struct PriceCase {
    const char* name;
    // Prices separated by semicolons, the entry at index n being the cost once n stages have been
    // played today.
    const char* table;
    int today;
    int price;
    // Expected next-day cost. In each row it equals the last entry of the table and does not move
    // with today's count.
    int nextDay;
};

class TitlePrice : public TitleFixture, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(TitlePrice, EntryOfTheDaysCountElseNoFurtherPlay) {
    StartTitle();
    const PriceCase& c = GetParam();
    // The price list comes from the case, so these rows do not depend on the shipped prices. The
    // reset hour is supplied with it in the same small table.
    Statics::ServerStatic::Parse<Server::Static::GameSystems>(
        std::string(R"([{"id": 4, "key": "PLAY_RESET_TIME_HOUR", "value": "23"}, {"id": 7, "key": "PLAY_COST", "value": ")") +
        c.table + "\"}]");
    WLUser::SetTodayPlayCount(c.today);
    // With 0;0;0;300;500 a count of 3 gives 300, and a count of 5 runs past the end and gives
    // kNoFurtherPlay. An entry that is empty or not a number counts as 0 rather than as the end of
    // the list.
    EXPECT_EQ(Title().GetPlayCost(), c.price);
    EXPECT_EQ(UIController::GetNextPlayDayCost(), c.nextDay);
}

INSTANTIATE_TEST_SUITE_P(
    Prices, TitlePrice,
    ::testing::Values(PriceCase{"third_slot_free", "0;0;0;300;500", 2, 0, 500},
                      PriceCase{"fourth_slot", "0;0;0;300;500", 3, 300, 500},
                      PriceCase{"fifth_slot", "0;0;0;300;500", 4, 500, 500},
                      PriceCase{"after_the_fifth", "0;0;0;300;500", 5, UIController::kNoFurtherPlay, 500},
                      PriceCase{"not_a_number", "0;0;0;lots;500", 3, 0, 500},
                      PriceCase{"empty_entry", "0;0;0;;500", 3, 0, 500},
                      PriceCase{"one_entry", "40", 0, 40, 40}),
    [](const auto& info) { return std::string(info.param.name); });

// Five stages are past the shipped price list too. The cost label still receives the
// kNoFurtherPlay number as text, so what keeps it from the player is the hidden paid play, not an
// empty label.
TEST_F(TitleFixture, CountDownWithoutAPriceHidesThePaidPlay) {
    StartTitle();
    WLUser::SetLastPlayTime(At(22, 9));
    WLUser::SetTodayPlayCount(5);
    WLUser::SetPlayCount(5);
    UIController::ShowTitle();
    EXPECT_EQ(PostMode(), "CountDown/no paid play");
    EXPECT_EQ(Title().m_PlayCost->text(), std::to_string(UIController::kNoFurtherPlay));
}

// --- stage names ---

struct NameCase {
    const char* name;
    // Counted from zero, unlike the stored steps, which are numbered from 1.
    int slot;
    int step;
    const char* next;
    const char* replay;
    int size;
};

class TitleStageName : public TitleFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(TitleStageName, NextStageIsProgressPlusOneReplayIsProgress) {
    StartTitle();
    const NameCase& c = GetParam();
    // A slot outside the range has no stored step, so nothing is written for it. For the others
    // the index is shifted by one: slot 1 writes step 2 of the stored set.
    if (c.slot >= 0 && c.slot < UIController::kSlotCount) WLUser::SetLastPlayStep(c.slot + 1, c.step);
    // GetStageName takes its slot from the number of stages played today, while GetReplayStageName
    // is handed the slot as an argument.
    WLUser::SetTodayPlayCount(c.slot);
    // A value that no case expects, set again before the second call, so that an output left
    // unwritten is noticed, also where 0 is the right answer.
    int size = -1;
    EXPECT_EQ(Title().GetStageName(size), c.next);
    EXPECT_EQ(size, c.size);
    size = -1;
    EXPECT_EQ(Title().GetReplayStageName(c.slot, size), c.replay);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(Title().GetStageNamePrefix() + c.next, std::string("text/level/season1_") + c.next);
}

// With 8 stages done in slot 1 the next is 7x7_9 and the replay is 7x7_8. Outside the slots both
// names are 0x0_0, without the step of one between them.
INSTANTIATE_TEST_SUITE_P(Names, TitleStageName,
                         ::testing::Values(NameCase{"slot0", 0, 11, "5x5_12", "5x5_11", 5},
                                           NameCase{"slot1_after_8", 1, 8, "7x7_9", "7x7_8", 7},
                                           NameCase{"slot4_fresh", 4, 0, "11x11_1", "11x11_0", 11},
                                           NameCase{"outside", 5, 0, "0x0_0", "0x0_0", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TitleFixture, SlotFourSharesTheTenByTenMissionAndOtherSlotsGetTheDefaults) {
    StartTitle();
    const auto row4 = Statics::ServerStatic::Get<Server::Static::Mission>(4);
    // Stops the test here if the shipped table lacks the row, since the lines below read through
    // the pointer.
    ASSERT_NE(row4, nullptr);
    EXPECT_EQ(UIController::MissionOf(4).time, row4->time);
    EXPECT_EQ(UIController::MissionOf(4).reward, row4->reward);
    // An index without a slot still gets a usable mission: 60 seconds, not complete, and a reward
    // of 0, so it pays nothing.
    const MetaGame::SlotMission outside = UIController::MissionOf(7);
    EXPECT_EQ(outside.time, 60);
    EXPECT_EQ(outside.reward, 0);
    EXPECT_FALSE(outside.isComplete);
}

// --- the count-down ---

TEST_F(TitleFixture, CountDownRunsToTodaysResetHourThenTomorrowsAndRollsOverWhenItEnds) {
    StartTitle();
    WLUser::SetTodayPlayCount(3);
    WLUser::SetPlayCount(3);
    WLUser::SetLastPlayTime(At(22, 9));
    Clock(At(22, 10));
    Title().SetPost();
    // Before 23:00 the target lies on the same date. From 10:00 that leaves 13 hours, which the
    // label must show.
    EXPECT_EQ(Title().nextAvailableTime, At(22, 23));
    Frames(2);
    EXPECT_NE(Title().m_RemaindTime->text().find("13:00:00 남음"), std::string::npos) << Title().m_RemaindTime->text();

    // Played after 23:00 on the same date: no rollover, the target is tomorrow's 23:00.
    WLUser::SetLastPlayTime(At(22, 23, 10));
    // The last play at 23:10 and this time share a play-day that has just begun, so the nearest
    // reset is 23 hours 30 minutes away, on the next date.
    Clock(At(22, 23, 30));
    Title().SetPost();
    EXPECT_EQ(PostMode(), "CountDown");
    EXPECT_EQ(Title().nextAvailableTime, At(23, 23));
    // Just over a second at 60 frames a second, so a label refreshed once a second has been
    // written with the new target.
    Frames(61);
    EXPECT_NE(Title().m_RemaindTime->text().find("23:30:00 남음"), std::string::npos) << Title().m_RemaindTime->text();

    // The count-down reaching its end recomputes the post: a new play-day.
    WLUser::SetLastPlayTime(At(22, 9));
    Clock(At(22, 22, 59, 58));
    Title().SetPost();
    EXPECT_EQ(PostMode(), "CountDown");
    // The clock passes the target without another call to SetPost. The frames that follow must let
    // the running count-down notice its own end and turn the day.
    Clock(At(22, 23, 0, 1));
    Frames(61);
    EXPECT_EQ(WLUser::TodayPlayCount(), 0);
    EXPECT_EQ(PostMode(), "New");
}

TEST_F(TitleFixture, TheCountDownTextHoldsTheWholeSecondsLeftInThePlayersLanguage) {
    StartTitle();
    App::AppCommon::SetLanguage(App::AppCommon::ELanguage::Ko);
    // The fraction is cut off, not rounded: 3723.9 becomes 3723, which is one hour, two minutes
    // and three seconds. For the same reason 0.4 already reads as zero.
    EXPECT_EQ(UIController::FormatRemainTime(3723.9),
              "다음 문제까지\n<color=#e8742a><size=50>01:02:03 남음</size></color>");
    EXPECT_NE(UIController::FormatRemainTime(0.4).find("00:00:00 남음"), std::string::npos);
    App::AppCommon::SetLanguage(App::AppCommon::ELanguage::En);
    EXPECT_EQ(UIController::FormatRemainTime(3723.9),
              "Until the next stage\n<color=#e8742a><size=50>01:02:03 left</size></color>");
}

// --- the daily-bonus label ---

struct BonusCase {
    DateTime now;
    const char* label;
};

// The bonus day ends at midnight, not at the 23:00 of the play-day. From 22:30:15 there are 5385
// seconds left, shown as 01:29:45. With 90 seconds left the hours are dropped, and with 30 just
// the seconds and their unit remain. A full day reads 24:00:00 and does not wrap to zero.
TEST_F(TitleFixture, TheBonusLabelCountsTheSecondsToMidnightInThreeForms) {
    StartTitle();
    App::AppCommon::SetLanguage(App::AppCommon::ELanguage::Ko);
    for (const BonusCase& c : {BonusCase{At(22, 22, 30, 15), "01:29:45"}, BonusCase{At(22, 23, 58, 30), "01:30"},
                               BonusCase{At(22, 23, 59, 30), "30초"}, BonusCase{At(22, 23, 59, 59), "1초"},
                               BonusCase{At(22, 0, 0, 0), "24:00:00"}}) {
        const long long s = static_cast<long long>(At(23, 0).SecondsSince(c.now));
        EXPECT_EQ(UIController::FormatBonusTime(s), c.label) << c.now.ToIso();
    }
    EXPECT_EQ(UIController::FormatBonusTime(0), "") << "due: the button turns active";
    App::AppCommon::SetLanguage(App::AppCommon::ELanguage::En);
    EXPECT_EQ(UIController::FormatBonusTime(30), "30s");
}

TEST_F(TitleFixture, BonusButtonCountsDownAfterTodaysClaimAndBouncesOtherwise) {
    StartTitle();
    Clock(At(22, 22, 30, 15));
    // The claim carries today's date, so the button counts down and its animation is off.
    WLUser::SetLastDailyBonusTime(At(22, 8));
    Title().SetPost();
    Frames(1);
    EXPECT_EQ(Title().m_DailyBonusLabel->text(), "01:29:45");
    EXPECT_FALSE(Title().m_BonusAnimator->enabled());
    // Midnight: the next day's bonus is due.
    Clock(At(23, 0, 0, 1));
    // The bonus falls due with the change of date, here about 16 hours after the claim, and not
    // after a full day. The button has to find this out while frames run, as SetPost is not called
    // again.
    Frames(62);
    EXPECT_EQ(Title().m_DailyBonusLabel->text(), VornUtil::ExtensionMethod::Locale("DAILYBONUS_DONE"));
    EXPECT_TRUE(Title().m_BonusAnimator->enabled());
    EXPECT_EQ(Title().m_BonusAnimator->currentState(), "BottomBounce");
}

// --- the rest of the title ---

TEST_F(TitleFixture, ReplayMarksShowWonMissionsAndHideTheirOpenMarkers) {
    StartTitle();
    WLUser::SetLastPlayTime(At(22, 9));
    WLUser::SetTodayPlayCount(3);
    WLUser::SetMission_1(true);
    WLUser::SetMission_3(true);
    UIController::ShowTitle();
    // Missions are numbered from 1 and marks from 0, so missions 1 and 3 light marks 0 and 2.
    const bool marks[] = {true, false, true, false, false};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Title().m_MissionMarks[i]->enabled(), marks[i]) << i;
        // The open marker needs a stage that was played today and whose mission is not won. With
        // three played, that leaves index 1 alone.
        EXPECT_EQ(Title().m_ReplayLabels[i]->activeSelf(), i < 3 && !marks[i]) << i;
    }
}

TEST_F(TitleFixture, SoundButtonsSwapAndMuteBoth) {
    StartTitle();
    // The visible button names what a press will do, so the off button shows while the sound is
    // on. One press switches music and effects together.
    ASSERT_TRUE(Title().m_SoundOff->activeSelf());
    UIController::OnSoundOff();
    EXPECT_TRUE(App::SoundManager::IsMuteBGM());
    EXPECT_TRUE(App::SoundManager::IsMuteSFX());
    EXPECT_TRUE(Title().m_SoundOn->activeSelf());
    EXPECT_FALSE(Title().m_SoundOff->activeSelf());
    UIController::ShowTitle();
    EXPECT_TRUE(Title().m_SoundOn->activeSelf()) << "the title shows the muted state";
    UIController::OnSoundOn();
    EXPECT_FALSE(App::SoundManager::IsMuteBGM());
    EXPECT_FALSE(App::SoundManager::IsMuteSFX());
    EXPECT_TRUE(Title().m_SoundOff->activeSelf());
}

TEST_F(TitleFixture, APaidPlayWithoutTheCoinsOpensTheCoinShopAndTheNoAdsButtonItsOffer) {
    StartTitle();
    // Three stages are played, so the next one costs coins, and 10 must stay below the shipped
    // price for the shop to open.
    WLUser::SetCash(10);
    WLUser::SetLastPlayTime(At(22, 9));
    WLUser::SetTodayPlayCount(3);
    WLUser::SetPlayCount(3);
    UIController::OnPlayAds();
    EXPECT_EQ(PopupManager::GetCurrentPopup(), PopupManager::FindPopup("PopupCashShop"));
    EXPECT_EQ(WLUser::Cash(), 10) << "nothing is paid without the coins";
    EXPECT_EQ(WLUser::TodayPlayCount(), 3);
    // The shop is closed first, so that the current popup checked next can be the one opened by
    // the no-ads button.
    PopupManager::HidePopup();
    UIController::OnNoAds();
    EXPECT_EQ(PopupManager::GetCurrentPopup(), PopupManager::FindPopup("PopupNoAds"));
    // The two popup comparisons would also hold if both sides were null. Asking for no such line
    // in the output covers that case.
    EXPECT_EQ(LinesContaining("no popup"), 0u);
}

TEST_F(TitleFixture, AStageThatCannotBeReadReturnsToTheTitleWithAnAlertAndCountsNothing) {
    StartTitle();
    WLUser::SetLastPlayStep_2(300);  // there is no 7x7_301
    // One stage played today makes the second slot the next to play, the one whose step was set
    // above.
    WLUser::SetTodayPlayCount(1);
    WLUser::SetPlayCount(1);
    WLUser::SetLastPlayTime(At(22, 9));
    UIController::OnPlay();
    Frames(2);
    EXPECT_TRUE(Title().m_Title->activeSelf());
    EXPECT_EQ(PopupManager::GetCurrentPopup(), PopupManager::GetPopup<PopupAlert>());
    EXPECT_EQ(PopupManager::GetPopup<PopupAlert>()->m_Contents->text(),
              VornUtil::ExtensionMethod::Locale("STAGE_LOAD_FAIL"));
    // A failed load must not cost the player a play: the day's count, the total and the progress
    // stay as they were, so the same stage is offered again.
    EXPECT_EQ(WLUser::TodayPlayCount(), 1);
    EXPECT_EQ(WLUser::PlayCount(), 1);
    EXPECT_EQ(WLUser::LastPlayStep_2(), 300);
}

TEST_F(TitleFixture, LoadingOverlayLiesAboveEveryScreenWhileShown) {
    StartTitle();
    UIController::ShowLoading();
    EXPECT_TRUE(UIController::isLoading());
    ASSERT_TRUE(Title().m_Loading->activeSelf());
    // The overlay has to be a direct child of the root. As the last child of a deeper node it
    // would still lie below later children of the root.
    EXPECT_EQ(Title().m_Loading->parent(), &Platform::Scene::Root());
    // Later siblings are drawn over earlier ones, so the last index puts the overlay on top.
    EXPECT_EQ(Title().m_Loading->GetSiblingIndex(), static_cast<int>(Platform::Scene::Root().childCount()) - 1);
    UIController::HideLoading();
    EXPECT_FALSE(UIController::isLoading());
    EXPECT_FALSE(Title().m_Loading->activeSelf());
}

} // namespace
} // namespace TitleTest
