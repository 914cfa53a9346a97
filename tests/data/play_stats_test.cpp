#include "data/play_stats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_test_support.h"
#include "platform/kv_store.h"

namespace {

using Platform::Prefs;

class PlayStatsTest : public DataTest::DataLayerTest {};

struct StreakCase {
    const char* label;
    std::vector<std::string> clears;  // play-days, in the order the stages were cleared
    std::string asOf;                 // the play-day the streak is read on
    int current, longest;
};

TEST_F(PlayStatsTest, TheStreakCountsPlayDaysInARowWithAClear) {
    const StreakCase cases[] = {
        {"no clear yet", {}, "2026-12-22", 0, 0},
        {"one clear, read that day", {"2026-12-22"}, "2026-12-22", 1, 1},
        {"read the next day: the run still stands", {"2026-12-22"}, "2026-12-23", 1, 1},
        {"read two days on: broken", {"2026-12-22"}, "2026-12-24", 0, 1},
        {"several clears a day count once", {"2026-12-22", "2026-12-22", "2026-12-22", "2026-12-23"}, "2026-12-23", 2, 2},
        {"across a month and a year", {"2026-12-30", "2026-12-31", "2027-01-01", "2027-01-02"}, "2027-01-02", 4, 4},
        {"a gap starts again, the longest stays", {"2026-12-20", "2026-12-21", "2026-12-22", "2026-12-24", "2026-12-25"},
         "2026-12-25", 2, 3},
        {"a new run longer than the old", {"2026-12-01", "2026-12-02", "2026-12-10", "2026-12-11", "2026-12-12"},
         "2026-12-13", 3, 3},
        {"29 February", {"2028-02-28", "2028-02-29", "2028-03-01"}, "2028-03-01", 3, 3},
        // the clock set back: nothing is counted twice and the run is not lost
        {"clock set back", {"2026-12-22", "2026-12-23", "2026-12-21", "2026-12-23"}, "2026-12-23", 2, 2},
        {"not a play-day", {"2026-12-22", "22.12.2026", "2026-13-01"}, "2026-12-22", 1, 1},
    };
    for (const auto& c : cases) {
        Prefs::DeleteAll();
        for (const std::string& day : c.clears) PlayStats::RecordClear(1, 60, day);
        EXPECT_EQ(PlayStats::CurrentStreak(c.asOf), c.current) << c.label;
        EXPECT_EQ(PlayStats::LongestStreak(), c.longest) << c.label;
    }
}

TEST_F(PlayStatsTest, ClearsKeepTheBestAndTotalTimePerSlot) {
    PlayStats::RecordClear(2, 95, "2026-12-22");
    PlayStats::RecordClear(2, 61, "2026-12-22");
    PlayStats::RecordClear(2, 120, "2026-12-23");
    PlayStats::RecordMission(2);
    EXPECT_EQ(PlayStats::Of(2), (PlayStats::Slot{3, 61, 276, 1}));
    EXPECT_EQ(PlayStats::Of(2).AverageSeconds(), 92);
    EXPECT_EQ(PlayStats::Of(1), PlayStats::Slot{});
    EXPECT_EQ(PlayStats::Of(1).AverageSeconds(), 0);
    // A clear timed at 0 still counts as a best time of a second, so "none" stays 0.
    PlayStats::RecordClear(3, 0, "2026-12-23");
    EXPECT_EQ(PlayStats::Of(3).bestSeconds, 1);
    // Outside the five slots nothing is kept, not even the streak.
    Prefs::DeleteAll();
    for (int n : {0, 6, -1}) {
        PlayStats::RecordClear(n, 30, "2026-12-22");
        PlayStats::RecordMission(n);
        EXPECT_EQ(PlayStats::Of(n), PlayStats::Slot{});
    }
    EXPECT_EQ(PlayStats::LongestStreak(), 0);
}

TEST_F(PlayStatsTest, ADamagedStoreReadsAsNoNegativeCountsAndTotalsStopAtTheTop) {
    Prefs::SetInt("Wordlace.Cleared_1", -4);
    Prefs::SetInt("Wordlace.BestTime_1", -30);
    Prefs::SetInt("Wordlace.Streak", 12);
    Prefs::SetInt("Wordlace.LongestStreak", 2);  // below the run: reads as the run
    Prefs::SetString("Wordlace.StreakDay", "garbage");
    EXPECT_EQ(PlayStats::Of(1), PlayStats::Slot{});
    EXPECT_EQ(PlayStats::LongestStreak(), 12);
    EXPECT_EQ(PlayStats::CurrentStreak("2026-12-22"), 0);
    // A clear after a day that does not read starts a new run.
    PlayStats::RecordClear(1, 50, "2026-12-22");
    EXPECT_EQ(PlayStats::CurrentStreak("2026-12-22"), 1);
    EXPECT_EQ(PlayStats::LongestStreak(), 12);

    Prefs::SetInt("Wordlace.TotalTime_4", 2147483000);
    PlayStats::RecordClear(4, 5000, "2026-12-22");
    EXPECT_EQ(PlayStats::Of(4).totalSeconds, 2147483647);
}

} // namespace
