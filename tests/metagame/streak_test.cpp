// The statistics as stage ends keep them: the daily streak over sequences of
// clears on the local clock, with the play-day beginning at 23:00, the solve
// time of a stage, and what the clear popup and the statistics popup show.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_common.h"
#include "data/play_stats.h"
#include "metagame/popup_stage_clear.h"
#include "metagame/popup_statistics.h"
#include "metagame/title_test_support.h"
#include "platform/kv_store.h"

namespace TitleTest {
namespace {

using Platform::DateTime;

// One row of the streak table. The clears are in time order and none is later than now, so the
// clock does not run backwards within a row.
struct StreakCase {
    const char* label;
    std::vector<DateTime> clears;  // when each stage was finished
    // Kept apart from the last clear, because a run can break by time passing alone. The rows with
    // clears on 21 and 22 December read 2 at 22:59:59 on the 23rd and 0 one second later.
    DateTime now;                  // when the streak is read
    int streak, longest;
};

class StreakTest : public TitleFixture {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        StartTitle();
    }

    // A daily stage finished at `when`, after a visit to the title as a player makes.
    void ClearAt(const DateTime& when) {
        // The clock comes first, since both the rollover and the stage end must see this moment.
        // The rollover then has to precede the stage end, so that a first clear of a new play-day
        // is not counted as a further stage of the old one.
        Clock(when);
        UIController::RollOverPlayDay();
        UIController::OnPlayEnd(false);
        Frames(2);
        // Popups opened by the stage end are closed one by one, with 30 frames after each, so the
        // next clear does not start underneath them.
        while (PopupManager::GetPopupCount() > 0) {
            PopupManager::HidePopup();
            Frames(30);
        }
    }
};

// A play-day is named by the date on which it ends at 23:00. A clear at 12:00 on the 22nd belongs
// to the 22nd, and one at 23:05 on the 23rd already belongs to the 24th. The 23rd is then empty,
// so the streak is 1, although the two calendar dates are adjacent.
TEST_F(StreakTest, TheStreakFollowsThePlayDaysThatBeginAtElevenAtNight) {
    const StreakCase cases[] = {
        {"three days in a row", {{2026, 12, 22, 10, 0, 0}, {2026, 12, 23, 18, 0, 0}, {2026, 12, 24, 9, 30, 0}},
         {2026, 12, 24, 12, 0, 0}, 3, 3},
        {"ten minutes apart across 23:00 are two play-days", {{2026, 12, 22, 22, 50, 0}, {2026, 12, 22, 23, 0, 0}},
         {2026, 12, 23, 1, 0, 0}, 2, 2},
        {"23:10 and 22:50 the next evening are one play-day", {{2026, 12, 22, 23, 10, 0}, {2026, 12, 23, 22, 50, 0}},
         {2026, 12, 23, 22, 55, 0}, 1, 1},
        {"a missed play-day starts again", {{2026, 12, 21, 10, 0, 0}, {2026, 12, 22, 10, 0, 0}, {2026, 12, 24, 10, 0, 0}},
         {2026, 12, 24, 10, 5, 0}, 1, 2},
        {"missed by playing just after 23:00 two days on", {{2026, 12, 22, 12, 0, 0}, {2026, 12, 23, 23, 5, 0}},
         {2026, 12, 23, 23, 6, 0}, 1, 1},
        {"yesterday's run stands until 23:00 tonight", {{2026, 12, 21, 12, 0, 0}, {2026, 12, 22, 12, 0, 0}},
         {2026, 12, 23, 22, 59, 59}, 2, 2},
        {"and is broken at 23:00", {{2026, 12, 21, 12, 0, 0}, {2026, 12, 22, 12, 0, 0}}, {2026, 12, 23, 23, 0, 0}, 0, 2},
        {"four stages of one play-day count once", {{2026, 12, 22, 9, 0, 0}, {2026, 12, 22, 9, 10, 0},
                                                     {2026, 12, 22, 9, 20, 0}, {2026, 12, 22, 9, 30, 0}},
         {2026, 12, 22, 10, 0, 0}, 1, 1},
    };
    for (const auto& c : cases) {
        // Without this the longest streak and the clear counts would run on from the row before.
        // The first row leaves a longest streak of 3, while the third expects 1.
        Platform::Prefs::DeleteAll();
        for (const DateTime& when : c.clears) ClearAt(when);
        Clock(c.now);
        EXPECT_EQ(UIController::CurrentStreak(), c.streak) << c.label;
        EXPECT_EQ(PlayStats::LongestStreak(), c.longest) << c.label;
        int cleared = 0;
        // The sum over the slots is compared, so the row need not say which slot took which clear.
        // Four stages in one play-day give a streak of 1 but still four clears.
        for (int n = 1; n <= PlayStats::kSlots; ++n) cleared += PlayStats::Of(n).cleared;
        EXPECT_EQ(cleared, static_cast<int>(c.clears.size())) << c.label;
    }
}

TEST_F(StreakTest, AStageEndKeepsItsSolveTimeAndTheClearPopupShowsTheStreak) {
    Clock({2026, 12, 22, 10, 0, 0});
    ClearAt({2026, 12, 21, 10, 0, 0});
    // Taken after the first clear, because the slot's total time accumulates. The difference from
    // this copy is the time of the second stage alone.
    const PlayStats::Slot before = PlayStats::Of(1);
    Clock({2026, 12, 22, 10, 0, 0});
    // The new play-day starts its count at zero, so this stage lands in slot 1 again and its
    // cleared count becomes 2.
    UIController::RollOverPlayDay();
    UIController::PlayIngame();
    Frames(600);  // ten seconds of play
    UIController::OnPlayEnd(true);
    Frames(2);
    const PlayStats::Slot first = PlayStats::Of(1);
    EXPECT_EQ(first.cleared, 2);
    const int solved = first.totalSeconds - before.totalSeconds;
    // The 600 frames are ten seconds at 60 a second. One second more is allowed for the frames
    // around the start and the end.
    EXPECT_GE(solved, 10);
    EXPECT_LE(solved, 11);
    EXPECT_EQ(first.bestSeconds, std::min(before.bestSeconds, solved));
    EXPECT_EQ(first.missionsWon, 1);

    auto* clear = PopupManager::GetPopup<PopupStageClear>();
    ASSERT_NE(clear, nullptr);
    ASSERT_NE(clear->m_Streak, nullptr);
    EXPECT_TRUE(Active("m_StreakBadge"));
    // The language has not been chosen yet, so just the digit is looked for. The exact wording is
    // compared further down, once English is set.
    EXPECT_NE(clear->m_Streak->text().find('2'), std::string::npos) << clear->m_Streak->text();

    App::AppCommon::SetLanguage(App::AppCommon::ELanguage::En);
    // Switching the node off and on makes the popup fill its label again, now in English.
    clear->node()->SetActive(false);
    clear->node()->SetActive(true);
    EXPECT_EQ(clear->m_Streak->text(), "Streak 2");
}

TEST_F(StreakTest, TheStatisticsPopupShowsEveryGridSize) {
    App::AppCommon::SetLanguage(App::AppCommon::ELanguage::En);
    Clock({2026, 12, 22, 10, 0, 0});
    // The average is not stored but follows from the total: 400 seconds over 4 clears is 100,
    // shown as 1:40, next to the best time of 65 seconds, 1:05.
    PlayStats::Set(1, {4, 65, 400, 2});
    PlayStats::Set(4, {1, 3725, 3725, 0});
    // The last day stored is the 21st and the clock stands on the play-day of the 22nd, so the run
    // of 3 is still alive and is shown as it is.
    PlayStats::SetStoredStreak({3, 7, "2026-12-21"});
    UIController::OnAchivement();
    Frames(20);
    auto* stats = PopupManager::GetPopup<MetaGame::PopupStatistics>();
    ASSERT_NE(stats, nullptr);
    ASSERT_TRUE(stats->node()->activeInHierarchy());
    EXPECT_EQ(stats->m_Title->text(), "Statistics");
    EXPECT_EQ(stats->m_Streak->text(), "3");
    EXPECT_EQ(stats->m_LongestStreak->text(), "7");
    ASSERT_EQ(stats->m_Rows.size(), 5u);
    // A missing row, column or label gives a marker text instead of a null access, so the
    // comparison fails with its row and column named.
    auto cell = [&](size_t row, const char* column) {
        Platform::Node* n = stats->m_Rows[row] ? stats->m_Rows[row]->FindDescendant(column) : nullptr;
        auto* label = n ? n->GetComponent<Platform::Text>() : nullptr;
        return label ? label->text() : std::string("<missing>");
    };
    // Rows follow slots 1 to 5. A slot without clears shows dashes for its times but zeros for its
    // counts, and 3725 seconds gain an hours part, 1:02:05.
    const std::vector<std::vector<std::string>> expected{
        {"5x5", "4", "1:05", "1:40", "2"}, {"7x7", "0", "-", "-", "0"}, {"9x9", "0", "-", "-", "0"},
        {"10x10", "1", "1:02:05", "1:02:05", "0"}, {"11x11", "0", "-", "-", "0"}};
    const char* columns[] = {"Size", "Cleared", "Best", "Average", "Missions"};
    for (size_t row = 0; row < expected.size(); ++row) {
        for (size_t col = 0; col < 5; ++col) EXPECT_EQ(cell(row, columns[col]), expected[row][col]) << row << columns[col];
    }
}

} // namespace
} // namespace TitleTest
