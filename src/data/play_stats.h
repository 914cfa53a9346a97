// The player's statistics: per daily slot (grid size) the stages cleared, the
// best and the total solve time and the missions won; and the daily streak,
// the play-days in a row with at least one stage cleared, with the longest.
//
// A static facade over the key-value store like WLUser: nothing to load or
// save. Keys "Wordlace.Cleared_N", "Wordlace.BestTime_N", "Wordlace.TotalTime_N",
// "Wordlace.MissionsWon_N" (N = 1..5, slot N - 1), "Wordlace.Streak",
// "Wordlace.LongestStreak", "Wordlace.StreakDay" (the play-day of the last
// clear, "YYYY-MM-DD"). What a play-day is, is the caller's: it passes the
// play-day's name. Callers group a record with the stage end's other writes in
// one store transaction.
#pragma once

#include <string>

class PlayStats {
public:
    static constexpr int kSlots = 5;

    struct Slot {
        int cleared = 0;
        int bestSeconds = 0;   // 0: none yet
        int totalSeconds = 0;  // over the clears
        int missionsWon = 0;
        // The mean solve time in whole seconds, rounded; 0 without a clear.
        int AverageSeconds() const;
        bool operator==(const Slot&) const = default;
    };

    // n = 1..5; another n reads as empty and records nothing.
    static Slot Of(int n);
    static void Set(int n, const Slot& slot);

    // A stage of slot n cleared in `seconds` on the play-day `playDay`
    // ("YYYY-MM-DD"): counts the clear and carries the streak on.
    static void RecordClear(int n, int seconds, const std::string& playDay);
    static void RecordMission(int n);

    // The streak as of the play-day `today`: the stored run while its last
    // play-day is today or the day before, else 0 (the run is broken).
    static int CurrentStreak(const std::string& today);
    static int LongestStreak();

    // The stored run as it is, for the backup record.
    struct Streak {
        int days = 0;
        int longest = 0;
        std::string lastDay;  // "" before the first clear
        bool operator==(const Streak&) const = default;
    };
    static Streak StoredStreak();
    static void SetStoredStreak(const Streak& streak);

    // Days from play-day a to play-day b (b - a); nothing when either is not a date.
    static bool DaysBetween(const std::string& a, const std::string& b, int& days);
};
