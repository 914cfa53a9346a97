// Local wall-clock time as a small value type, and the injectable "now".
// Tests and the driver set now; otherwise it is the system's local time.
#pragma once

#include <cstdint>
#include <string>

namespace Platform {

// A local date-time to the millisecond, proleptic Gregorian calendar.
struct DateTime {
    int year = 1, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;

    static DateTime MinValue();                      // 0001-01-01 00:00:00
    // Ticks are ms since 0001-01-01 00:00 local; FromTicks is Ticks' inverse
    // (clamped to years 1..9999).
    static DateTime FromTicks(int64_t ticks);
    int64_t Ticks() const;

    DateTime AddMilliseconds(int64_t ms) const;
    DateTime AddSeconds(double seconds) const;
    DateTime AddMinutes(double minutes) const;
    DateTime AddHours(double hours) const;
    DateTime AddDays(double days) const;
    DateTime Date() const;                           // midnight of the same day
    int DayOfMonth() const { return day; }
    int DayOfWeek() const;                           // 0 = Sunday

    // Seconds from other to this (positive when this is later).
    double SecondsSince(const DateTime& other) const;

    // "2026-12-22T10:00:00" (no zone, no milliseconds); ParseIso accepts that,
    // "2026-12-22 10:00:00" and an optional ".mmm", and rejects impossible dates.
    std::string ToIso() const;
    static bool ParseIso(const std::string& text, DateTime& out);

    auto operator<=>(const DateTime& other) const { return Ticks() <=> other.Ticks(); }
    bool operator==(const DateTime& other) const { return Ticks() == other.Ticks(); }
};

class LocalClock {
public:
    static DateTime Now();
    static DateTime Today();
    // Fix "now" at a time; it then moves with the frame clock's real time
    // unless frozen. UseSystemTime undoes it.
    static void SetNow(const DateTime& now, bool frozen = false);
    static void Advance(double seconds);
    static void UseSystemTime();
    // Unix seconds of the system's current UTC time (for tokens, logs).
    static int64_t UnixNow();
};

} // namespace Platform
