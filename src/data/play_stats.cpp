/*
 * Keeps the counters of each slot and the daily streak straight in the key-value store, reading,
 * changing and writing back with no cached copy. RecordClear is the main path: it saves the slot
 * counters first, then compares the stored last day with the given one to extend, keep or restart
 * the streak. CurrentStreak judges the same stored run against today without changing it. Negative
 * counts become 0 both when read and when written.
 */
#include "data/play_stats.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>

#include "platform/kv_store.h"
#include "platform/local_clock.h"
#include "platform/logger.h"

using Platform::Prefs;

namespace {

constexpr int64_t kMsPerDay = 24LL * 3600 * 1000;

bool IsSlot(int n) { return n >= 1 && n <= PlayStats::kSlots; }
std::string SlotKey(std::string_view name, int n) { return fmt::format("Wordlace.{}_{}", name, n); }

// Counters never go below zero, whatever a damaged store or record holds.
int Count(const std::string& key) { return std::max(Prefs::GetInt(key, 0), 0); }

int AddClamped(int a, int b) { return static_cast<int>(std::min<long long>(static_cast<long long>(a) + b, INT_MAX)); }

// The length test refuses the empty day stored before the first clear, and a text that already
// carries a time.
bool DayOf(const std::string& playDay, Platform::DateTime& out) {
    return playDay.size() == 10 && Platform::DateTime::ParseIso(playDay + "T00:00:00", out);
}

} // namespace

int PlayStats::Slot::AverageSeconds() const {
    if (cleared <= 0) return 0;
    // Adding half the divisor rounds to nearest: 10 seconds over 4 clears gives (10 + 2) / 4 = 3.
    // The sum is 64-bit because a total near INT_MAX would overflow.
    return static_cast<int>((static_cast<long long>(totalSeconds) + cleared / 2) / cleared);
}

PlayStats::Slot PlayStats::Of(int n) {
    if (!IsSlot(n)) return {};
    return {Count(SlotKey("Cleared", n)), Count(SlotKey("BestTime", n)), Count(SlotKey("TotalTime", n)),
            Count(SlotKey("MissionsWon", n))};
}

void PlayStats::Set(int n, const Slot& slot) {
    if (!IsSlot(n)) return;
    Prefs::SetInt(SlotKey("Cleared", n), std::max(slot.cleared, 0));
    Prefs::SetInt(SlotKey("BestTime", n), std::max(slot.bestSeconds, 0));
    Prefs::SetInt(SlotKey("TotalTime", n), std::max(slot.totalSeconds, 0));
    Prefs::SetInt(SlotKey("MissionsWon", n), std::max(slot.missionsWon, 0));
}

bool PlayStats::DaysBetween(const std::string& a, const std::string& b, int& days) {
    Platform::DateTime from, to;
    if (!DayOf(a, from) || !DayOf(b, to)) return false;
    days = static_cast<int>((to.Ticks() - from.Ticks()) / kMsPerDay);
    return true;
}

void PlayStats::RecordClear(int n, int seconds, const std::string& playDay) {
    if (!IsSlot(n)) return;
    Slot slot = Of(n);
    seconds = std::max(seconds, 0);
    slot.cleared = AddClamped(slot.cleared, 1);
    slot.totalSeconds = AddClamped(slot.totalSeconds, seconds);
    // 0 means no best time yet, so a clear in 0 seconds is stored as 1.
    if (slot.bestSeconds == 0 || seconds < slot.bestSeconds) slot.bestSeconds = std::max(seconds, 1);
    Set(n, slot);

    Streak streak = StoredStreak();
    int gap = 0;
    const bool dated = DaysBetween(streak.lastDay, playDay, gap);
    // The slot counters are already saved, so a second clear that day still counts there. An
    // undated pair also leaves gap at 0, hence the test of dated.
    if (dated && gap == 0) return;  // this play-day is counted already
    if (dated && gap < 0) {
        // The clock went back: the run stays as it was rather than counting a day twice.
        Debug::LogWarningf("[PlayStats] a clear on {} after one on {}; the streak is kept", playDay, streak.lastDay);
        return;
    }
    Platform::DateTime day;
    if (!DayOf(playDay, day)) {
        Debug::LogErrorf("[PlayStats] '{}' is not a play-day; the streak is not counted", playDay);
        return;
    }
    // A run of 4 becomes 5 at a gap of 1; a gap of 3, or no readable last day, starts again at 1.
    streak.days = dated && gap == 1 ? AddClamped(streak.days, 1) : 1;
    streak.longest = std::max(streak.longest, streak.days);
    streak.lastDay = playDay;
    SetStoredStreak(streak);
}

void PlayStats::RecordMission(int n) {
    if (!IsSlot(n)) return;
    Prefs::SetInt(SlotKey("MissionsWon", n), AddClamped(Count(SlotKey("MissionsWon", n)), 1));
}

int PlayStats::CurrentStreak(const std::string& today) {
    const Streak streak = StoredStreak();
    int gap = 0;
    if (!DaysBetween(streak.lastDay, today, gap)) return 0;
    // Yesterday's run still stands, as today's clear may yet come.
    return gap == 0 || gap == 1 ? streak.days : 0;
}

int PlayStats::LongestStreak() { return StoredStreak().longest; }

PlayStats::Streak PlayStats::StoredStreak() {
    Streak streak{Count("Wordlace.Streak"), Count("Wordlace.LongestStreak"), Prefs::GetString("Wordlace.StreakDay")};
    streak.longest = std::max(streak.longest, streak.days);
    return streak;
}

void PlayStats::SetStoredStreak(const Streak& streak) {
    Prefs::SetInt("Wordlace.Streak", std::max(streak.days, 0));
    Prefs::SetInt("Wordlace.LongestStreak", std::max({streak.longest, streak.days, 0}));
    Prefs::SetString("Wordlace.StreakDay", streak.lastDay);
}
