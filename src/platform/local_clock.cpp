/*
 * Converts calendar dates to and from a count of milliseconds, and supplies a "now" that can be
 * replaced. Date arithmetic goes through Ticks and FromTicks, so carries across months and leap
 * years come from the two day conversions. LocalClock keeps one state behind a mutex: an optional
 * set time, and an advance that is added to either the set time or the system time. UnixNow reads
 * the system clock directly and ignores that state.
 */
#include "platform/local_clock.h"

#include "platform/frame_clock.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace Platform {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;

// Days from 0001-01-01 to y-m-d, proleptic Gregorian (Howard Hinnant's algorithm
// shifted to year 1).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day last, so January and February belong
    // to the year before.
    y -= m <= 2;
    // An era is 400 years, or 146097 days, after which the calendar repeats. The subtraction makes
    // the division round down for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // The fraction gives the days before a month counted from March: April is month 1, and (153 +
    // 2) / 5 = 31. For 0001-01-01 the result is 306, which the shift below turns into day 0.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    constexpr int64_t kDaysTo0001 = 306; // 0000-03-01 .. 0001-01-01
    return era * 146097 + doe - kDaysTo0001;
}

void CivilFromDays(int64_t days, int& y, int& m, int& d) {
    days += 306;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    // Leap days are taken out before dividing by 365, so the last day of an era stays in its last
    // year: 146096 - 100 + 4 - 1 = 145999, and 145999 / 365 gives 399.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the previous year, so they get the year added back.
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // Century years are leap years only when divisible by 400: February has 28 days in 1900 and 29
    // in 2000.
    return m == 2 && leap ? 29 : kDays[m - 1];
}

const int64_t kMaxTicks = DaysFromCivil(10000, 1, 1) * kMsPerDay - 1;

// Rounds to the nearest millisecond, so a product that lands just under a whole number does not
// lose one.
int64_t MsFromSeconds(double seconds) { return static_cast<int64_t>(std::llround(seconds * 1000.0)); }

struct ClockState {
    std::mutex mutex;
    bool overridden = false;
    bool frozen = false;
    DateTime base;
    double realAtSet = 0; // Time::realtimeSinceStartup() when base was set
    int64_t advancedMs = 0;
};

ClockState& State() {
    static ClockState state;
    return state;
}

DateTime SystemNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // The C library counts years from 1900 and months from 0. A leap second reported as 60 is held
    // at 59, and the remainder is made positive for times before 1970.
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                    std::min(local.tm_sec, 59), static_cast<int>(ms < 0 ? ms + 1000 : ms)};
}

} // namespace

DateTime DateTime::MinValue() { return DateTime{}; }

DateTime DateTime::FromTicks(int64_t ticks) {
    // Results outside years 1 to 9999 stop at the first or last representable millisecond.
    ticks = std::clamp<int64_t>(ticks, 0, kMaxTicks);
    const int64_t days = ticks / kMsPerDay;
    int64_t rest = ticks % kMsPerDay;
    DateTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3'600'000);
    rest %= 3'600'000;
    t.minute = static_cast<int>(rest / 60'000);
    rest %= 60'000;
    t.second = static_cast<int>(rest / 1000);
    t.millisecond = static_cast<int>(rest % 1000);
    return t;
}

int64_t DateTime::Ticks() const {
    return DaysFromCivil(year, month, day) * kMsPerDay + hour * int64_t{3'600'000} + minute * int64_t{60'000} +
           second * int64_t{1000} + millisecond;
}

DateTime DateTime::AddMilliseconds(int64_t ms) const { return FromTicks(Ticks() + ms); }
DateTime DateTime::AddSeconds(double seconds) const { return AddMilliseconds(MsFromSeconds(seconds)); }
DateTime DateTime::AddMinutes(double minutes) const { return AddSeconds(minutes * 60.0); }
DateTime DateTime::AddHours(double hours) const { return AddSeconds(hours * 3600.0); }
// A day is a fixed 86400 seconds here, with no daylight saving adjustment.
DateTime DateTime::AddDays(double days) const { return AddSeconds(days * 86400.0); }

DateTime DateTime::Date() const { return DateTime{year, month, day}; }

int DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<int>((DaysFromCivil(year, month, day) + 1) % 7);
}

double DateTime::SecondsSince(const DateTime& other) const {
    return static_cast<double>(Ticks() - other.Ticks()) / 1000.0;
}

std::string DateTime::ToIso() const {
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", year, month, day, hour, minute, second);
}

bool DateTime::ParseIso(const std::string& text, DateTime& out) {
    DateTime t;
    char separator = 0;
    int consumed = 0;
    // %n stores the number of characters read but does not count as a conversion, so a full match
    // returns 7.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &t.year, &t.month, &t.day, &separator, &t.hour,
                    &t.minute, &t.second, &consumed) != 7 ||
        (separator != 'T' && separator != ' '))
        return false;
    // sscanf's %d skips blanks and takes signs; insist on the exact shape.
    if (consumed != 19 || text[4] != '-' || text[7] != '-' || text[13] != ':' || text[16] != ':') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        if (text[i] < '0' || text[i] > '9') return false;
    size_t rest = 19;
    if (rest < text.size() && text[rest] == '.') {
        size_t digits = 0;
        int ms = 0;
        // Digits after the third are dropped but must still be digits: ".1239" gives 123. Shorter
        // fractions are scaled up below, so ".5" gives 500.
        for (++rest; rest < text.size() && text[rest] >= '0' && text[rest] <= '9'; ++rest, ++digits)
            if (digits < 3) ms = ms * 10 + (text[rest] - '0');
        if (digits == 0) return false;
        for (size_t d = digits; d < 3; ++d) ms *= 10;
        t.millisecond = ms;
    }
    // Text left over is refused, including a zone suffix such as "Z".
    if (rest != text.size()) return false;
    // The month is tested before DaysInMonth uses it as a table index, so the order of these
    // conditions matters.
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 59)
        return false;
    // The output is written only on success, so a failed parse leaves the caller's value as it
    // was.
    out = t;
    return true;
}

DateTime LocalClock::Now() {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.overridden) return SystemNow().AddMilliseconds(s.advancedMs);
    int64_t moved = s.advancedMs;
    // With a base of 10:00:00, 5 real seconds since SetNow and an advance of 60, the result is
    // 10:01:05, or 10:01:00 when frozen.
    if (!s.frozen) moved += MsFromSeconds(Time::realtimeSinceStartup() - s.realAtSet);
    return s.base.AddMilliseconds(moved);
}

DateTime LocalClock::Today() { return Now().Date(); }

void LocalClock::SetNow(const DateTime& now, bool frozen) {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    s.overridden = true;
    s.frozen = frozen;
    s.base = now;
    s.realAtSet = Time::realtimeSinceStartup();
    // Setting a time discards earlier advances, so Now starts exactly at the given time.
    s.advancedMs = 0;
}

void LocalClock::Advance(double seconds) {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    s.advancedMs += MsFromSeconds(seconds);
}

void LocalClock::UseSystemTime() {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    s.overridden = false;
    s.frozen = false;
    s.advancedMs = 0;
}

int64_t LocalClock::UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace Platform
