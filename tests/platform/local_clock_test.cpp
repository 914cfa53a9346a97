/*
 * Exercises calendar arithmetic and a local clock that can be set for tests. DateTime converts to
 * and from a count of milliseconds since 0001-01-01, and its sums, comparisons and weekdays are
 * checked across month, year and leap-day borders. LocalClock reads either the system time or a
 * set time; a set time moves with FrameClock unless it is frozen, and Advance shifts it in each
 * mode. Both clocks are shared by the process, so the fixture resets them around each test.
 */
#include "platform/frame_clock.h"
#include "platform/local_clock.h"

#include <gtest/gtest.h>

namespace {

using Platform::DateTime;
using Platform::FrameClock;
using Platform::LocalClock;

TEST(DateTimeTest, TicksRoundTripAndCountFromYearOne) {
    EXPECT_EQ(DateTime::MinValue().Ticks(), 0);
    // One day after the start, 24 * 3600 * 1000 milliseconds.
    EXPECT_EQ((DateTime{1, 1, 2}).Ticks(), 86'400'000);
    // 1970-01-01 is 719162 days after 0001-01-01.
    EXPECT_EQ((DateTime{1970, 1, 1}).Ticks(), 719162LL * 86'400'000);
    // The values take in the first and last dates in use, leap days in 1600 and 2000, which divide
    // by 400, and the day after February in 1900, which had no leap day.
    const DateTime times[] = {{1, 1, 1}, {1600, 2, 29, 1, 2, 3, 4}, {1900, 3, 1}, {2000, 2, 29, 23, 59, 59, 999},
                              {2026, 12, 31, 23, 0, 0}, {9999, 12, 31, 23, 59, 59, 999}};
    for (const DateTime& t : times) {
        const DateTime back = DateTime::FromTicks(t.Ticks());
        EXPECT_EQ(back.ToIso(), t.ToIso());
        // ToIso stops at whole seconds, so the milliseconds need a comparison of their own.
        EXPECT_EQ(back.millisecond, t.millisecond);
    }
}

TEST(DateTimeTest, ArithmeticCrossesMonthsYearsAndLeapDays) {
    struct Case {
        DateTime from;
        double days;
        const char* expected;
    };
    // A step of 1.0 / 24 day is one hour and crosses the year's end. 2100 divides by 4 but is not
    // a leap year, so 28 February is followed by 1 March.
    const Case cases[] = {
        {{2026, 12, 31, 23, 0, 0}, 1.0 / 24, "2027-01-01T00:00:00"},
        {{2024, 2, 28, 12, 0, 0}, 1, "2024-02-29T12:00:00"},
        {{2023, 2, 28, 12, 0, 0}, 1, "2023-03-01T12:00:00"},
        {{2100, 2, 28}, 1, "2100-03-01T00:00:00"},
        {{2026, 3, 1}, -1, "2026-02-28T00:00:00"},
        {{2026, 1, 1}, 365, "2027-01-01T00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.from.AddDays(c.days).ToIso(), c.expected) << c.from.ToIso();
    const DateTime t{2026, 12, 22, 10, 0, 0};
    EXPECT_EQ(t.AddHours(13).ToIso(), "2026-12-22T23:00:00");
    // 601 minutes are 10 hours and 1 minute, which takes 10:00 back to 23:59 on the day before.
    EXPECT_EQ(t.AddMinutes(-601).ToIso(), "2026-12-21T23:59:00");
    EXPECT_EQ(t.AddSeconds(0.5).millisecond, 500);
    EXPECT_DOUBLE_EQ(t.AddDays(2).SecondsSince(t), 172800.0);
    // The result is this time minus the argument, so it is negative when the argument is later.
    EXPECT_DOUBLE_EQ(t.SecondsSince(t.AddSeconds(1.25)), -1.25);
    EXPECT_EQ((DateTime{2026, 12, 22, 18, 30, 1, 5}).Date(), (DateTime{2026, 12, 22}));
    EXPECT_LT(t, t.AddMilliseconds(1));
}

TEST(DateTimeTest, DayOfWeekCountsFromSunday) {
    // Sunday is 0. The first day, 0001-01-01, is a Monday, so the weekday is the day count plus 1,
    // modulo 7: for 1970-01-01 that is 719163 % 7 = 4.
    const std::pair<DateTime, int> cases[] = {
        {{1, 1, 1}, 1},       // a Monday
        {{1970, 1, 1}, 4},    // a Thursday
        {{2026, 12, 22}, 2},  // a Tuesday
        {{2027, 1, 3}, 0},    // a Sunday
        {{2000, 2, 29}, 2},
    };
    for (const auto& [date, day] : cases) EXPECT_EQ(date.DayOfWeek(), day) << date.ToIso();
}

TEST(DateTimeTest, ParseIsoTakesTheTwoSeparatorsAndRejectsImpossibleDates) {
    const std::pair<const char*, const char*> good[] = {
        {"2026-12-22T10:00:00", "2026-12-22T10:00:00"},
        {"2026-12-22 10:00:00", "2026-12-22T10:00:00"},
        {"2024-02-29T23:59:59.250", "2024-02-29T23:59:59"},
    };
    for (const auto& [text, iso] : good) {
        DateTime t;
        ASSERT_TRUE(DateTime::ParseIso(text, t)) << text;
        EXPECT_EQ(t.ToIso(), iso);
    }
    DateTime withMs;
    // The digits after the point are a decimal fraction, so .25 means 250 milliseconds, not 25.
    ASSERT_TRUE(DateTime::ParseIso("2024-02-29T23:59:59.25", withMs));
    EXPECT_EQ(withMs.millisecond, 250);

    // Each text but the empty one is close to valid: no time part, a wrong separator, a day,
    // month, hour or minute out of range, a zone suffix, a leading space, a point without digits,
    // year 0, and a plus sign where a digit belongs.
    const char* const bad[] = {"", "2026-12-22", "2026-12-22X10:00:00", "2023-02-29T10:00:00", "2026-13-01T10:00:00",
                               "2026-12-22T24:00:00", "2026-12-22T10:60:00", "2026-12-22T10:00:00Z",
                               " 2026-12-22T10:00:00", "2026-12-22T10:00:00.", "0000-01-01T00:00:00",
                               "2026-+1-22T10:00:00"};
    for (const char* text : bad) {
        // A recognisable starting value, to show that a failed parse leaves its output argument
        // alone.
        DateTime t{2000, 1, 1};
        EXPECT_FALSE(DateTime::ParseIso(text, t)) << text;
        EXPECT_EQ(t, (DateTime{2000, 1, 1})) << "out changed for " << text;
    }
}

class LocalClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameClock::Reset();
        // With a fixed step each BeginFrame adds the same amount, so the tests do not depend on
        // how fast they run.
        FrameClock::UseFixedStep();
    }
    void TearDown() override {
        LocalClock::UseSystemTime();
        FrameClock::Reset();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) FrameClock::BeginFrame();
    }
};

TEST_F(LocalClockTest, SetNowMovesWithTheFrameClock) {
    LocalClock::SetNow({2026, 12, 22, 22, 59, 59});
    EXPECT_EQ(LocalClock::Now().ToIso(), "2026-12-22T22:59:59");
    // Sixty frames make one second, enough to carry 22:59:59 over the hour.
    Frames(60);
    EXPECT_EQ(LocalClock::Now().ToIso(), "2026-12-22T23:00:00");
    // Today is the same date at midnight, without the time of day.
    EXPECT_EQ(LocalClock::Today(), (DateTime{2026, 12, 22}));
}

TEST_F(LocalClockTest, FrozenNowMovesOnlyByAdvance) {
    LocalClock::SetNow({2026, 12, 22, 10, 0, 0}, /*frozen=*/true);
    Frames(600);
    EXPECT_EQ(LocalClock::Now().ToIso(), "2026-12-22T10:00:00");
    // 14 hours after 10:00 is midnight, so the date must change as well.
    LocalClock::Advance(14 * 3600);
    EXPECT_EQ(LocalClock::Now().ToIso(), "2026-12-23T00:00:00");
    EXPECT_EQ(LocalClock::Today(), (DateTime{2026, 12, 23}));
    // Setting now again drops what was advanced.
    LocalClock::SetNow({2027, 1, 1}, true);
    EXPECT_EQ(LocalClock::Now().ToIso(), "2027-01-01T00:00:00");
}

TEST_F(LocalClockTest, SystemTimeIsCloseToTheSystemClock) {
    LocalClock::UseSystemTime();
    const std::time_t unix = std::time(nullptr);
    std::tm local{};
    localtime_r(&unix, &local);
    // std::tm counts years from 1900 and months from 0, while DateTime uses the calendar numbers.
    const DateTime expected{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    // The two clocks are read at slightly different moments, so a few seconds of difference are
    // allowed.
    EXPECT_LT(std::abs(LocalClock::Now().SecondsSince(expected)), 5.0);
    EXPECT_LT(std::abs(LocalClock::UnixNow() - static_cast<int64_t>(unix)), 5);
    LocalClock::Advance(3600);
    // Advance also shifts the system time; expected was taken before, so the gap is now about 3600
    // seconds.
    EXPECT_NEAR(LocalClock::Now().SecondsSince(expected), 3600.0, 5.0);
}

} // namespace
