/*
 * Keeps the player's balances, counters, times and per-slot marks in the preference store, and
 * packs part of them into a backup record and back. Getters and setters go through small helpers
 * that build the key and convert flags and times. ToJsonString gathers the profile and the play
 * statistics into a UserJson; ParseFromJson checks the text, writes hints, coins and steps through
 * the ordinary setters and leaves the statistics to RestoreStats. Some setters reach further than
 * their own key: a daily bonus count stamps its time, and a today count of zero clears the day's
 * marks.
 */
#include "data/wl_user.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "data/app_facts.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "data/play_stats.h"
#include "data/server_static.h"
#include "platform/culture.h"
#include "platform/json.h"
#include "platform/kv_store.h"
#include "platform/logger.h"

using Platform::DateTime;
using Platform::Prefs;
using VornUtil::ExtensionMethod;

namespace {

constexpr int kSlots = 5;
// A backup record is a few hundred bytes; anything far larger is not one.
constexpr size_t kMaxRecordText = 1 << 20;

std::string Key(std::string_view name) { return fmt::format("Wordlace.{}", name); }
// Mission with 3 gives "Wordlace.Mission_3"; changing the pattern would leave values already
// stored unread.
std::string SlotKey(std::string_view name, int n) { return fmt::format("Wordlace.{}_{}", name, n); }
bool IsSlot(int n) { return n >= 1 && n <= kSlots; }

// The default is computed only when the key is absent, so a missing table
// entry is not looked up (and logged) on every read of a stored value.
template <typename Default>
int IntWithDefault(const std::string& key, Default defaultValue) {
    // The default is returned without being stored, so until the first set the value keeps
    // following the table.
    return Prefs::HasKey(key) ? Prefs::GetInt(key) : defaultValue();
}

bool ReadFlag(const std::string& key) { return Prefs::GetInt(key, 0) == 1; }
void WriteFlag(const std::string& key, bool value) { Prefs::SetInt(key, value ? 1 : 0); }

DateTime ReadTime(const std::string& key, const DateTime& fallback) {
    // ParseTime gives nothing for empty or unreadable text, and the caller's fallback then takes
    // its place.
    return WLUser::ParseTime(Prefs::GetString(key)).value_or(fallback);
}
void WriteTime(const std::string& key, const DateTime& time) { Prefs::SetString(key, WLUser::FormatTime(time)); }

} // namespace

std::string WLUser::FormatTime(const DateTime& time) { return Platform::Culture::FormatGeneral(time); }

std::optional<DateTime> WLUser::ParseTime(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    return Platform::Culture::ParseGeneral(text);
}

int WLUser::Cash() {
    return IntWithDefault(Key("Cash"), [] {
        return ExtensionMethod::IntValue(Statics::Systems::Get(Statics::Systems::ID::INIT_CASH));
    });
}

void WLUser::SetCash(int value) {
    if (value >= 0) {
        Prefs::SetInt(Key("Cash"), value);
    }
    // The hook may be unset, and calling an empty std::function throws.
    if (hudRefresh) {
        hudRefresh();
    }
}

int WLUser::Hint() {
    return IntWithDefault(Key("Hint"), [] {
        const auto row = Statics::ServerStatic::Get<Server::Static::GameSystems>(
            static_cast<int>(Server::Static::GameSystems::ID::INIT_HINT));
        // A missing row counts as 0 hints instead of being dereferenced.
        return row ? ExtensionMethod::IntValue(row->value) : 0;
    });
}

void WLUser::SetHint(int value) {
    if (value >= 0) {
        Prefs::SetInt(Key("Hint"), value);
    }
}

int WLUser::PurchasedCount() { return Prefs::GetInt(Key("PurchasedCount"), 0); }
void WLUser::SetPurchasedCount(int value) { Prefs::SetInt(Key("PurchasedCount"), value); }
int WLUser::RewardAdsCount() { return Prefs::GetInt(Key("RewardAdsCount"), 0); }
void WLUser::SetRewardAdsCount(int value) { Prefs::SetInt(Key("RewardAdsCount"), value); }
int WLUser::DailyBonusCount() { return Prefs::GetInt(Key("DailyBonusCount"), 0); }

void WLUser::SetDailyBonusCount(int value) {
    // The time moves on every call, even when the count stays the same or goes back to 0.
    SetLastDailyBonusTime(Platform::LocalClock::Now());
    Prefs::SetInt(Key("DailyBonusCount"), value);
}

int WLUser::PlayCount() { return Prefs::GetInt(Key("PlayCount"), 0); }
void WLUser::SetPlayCount(int value) { Prefs::SetInt(Key("PlayCount"), value); }
int WLUser::TodayPlayCount() { return Prefs::GetInt(Key("TodayPlayCount"), 0); }

void WLUser::SetTodayPlayCount(int value) {
    // Setting 0 again clears again; any other value, negative ones included, changes the counter
    // alone.
    if (value == 0) {
        SetPaidPlayCount(0);
        for (int n = 1; n <= kSlots; ++n) {
            SetMission(n, false);
        }
        for (int n = 1; n <= kSlots; ++n) {
            SetBonusCoin(n, false);
        }
    }
    // Written after the marks, so the zero is stored once they are cleared.
    Prefs::SetInt(Key("TodayPlayCount"), value);
}

std::string WLUser::RolledPlayDay() { return Prefs::GetString(Key("RolledPlayDay"), ""); }
void WLUser::SetRolledPlayDay(const std::string& value) { Prefs::SetString(Key("RolledPlayDay"), value); }

int WLUser::PaidPlayCount() { return Prefs::GetInt(Key("PaidPlayCount"), 0); }
void WLUser::SetPaidPlayCount(int value) { Prefs::SetInt(Key("PaidPlayCount"), value); }

DateTime WLUser::LastDailyBonusTime() { return ReadTime(Key("LastDailyBonusTime"), DateTime::MinValue()); }
void WLUser::SetLastDailyBonusTime(const DateTime& value) { WriteTime(Key("LastDailyBonusTime"), value); }
DateTime WLUser::LastMessageTime() { return ReadTime(Key("LastMessageTime"), DateTime::MinValue()); }
void WLUser::SetLastMessageTime(const DateTime& value) { WriteTime(Key("LastMessageTime"), value); }
DateTime WLUser::LastShopAdsTime() { return ReadTime(Key("LastShopAdsTime"), DateTime::MinValue()); }
void WLUser::SetLastShopAdsTime(const DateTime& value) { WriteTime(Key("LastShopAdsTime"), value); }
DateTime WLUser::LastShareTime() { return ReadTime(Key("LastShareTime"), DateTime::MinValue()); }
void WLUser::SetLastShareTime(const DateTime& value) { WriteTime(Key("LastShareTime"), value); }
// The fallback is the moment of the read and is not stored, so without a saved play two reads can
// differ.
DateTime WLUser::LastPlayTime() { return ReadTime(Key("LastPlayTime"), Platform::LocalClock::Now()); }
void WLUser::SetLastPlayTime(const DateTime& value) { WriteTime(Key("LastPlayTime"), value); }

// The first read writes, so making a backup can also fix this time. The text is returned as
// stored, without being parsed.
std::string WLUser::FirstPlayTime() {
    const std::string key = "WL.FirstPlayTime";
    auto stored = Prefs::GetString(key);
    if (ExtensionMethod::IsNullOrEmpty(stored)) {
        stored = FormatTime(Platform::LocalClock::Now());
        Prefs::SetString(key, stored);
    }
    return stored;
}

int WLUser::LastPlayStep(int n) { return IsSlot(n) ? Prefs::GetInt(SlotKey("LastPlayStep", n), 0) : 0; }

void WLUser::SetLastPlayStep(int n, int value) {
    if (IsSlot(n)) {
        Prefs::SetInt(SlotKey("LastPlayStep", n), value);
    }
}

// The range test comes first, so for slot 0 or 6 no key is built or read.
bool WLUser::Mission(int n) { return IsSlot(n) && ReadFlag(SlotKey("Mission", n)); }

void WLUser::SetMission(int n, bool value) {
    if (IsSlot(n)) {
        WriteFlag(SlotKey("Mission", n), value);
    }
}

bool WLUser::BonusCoin(int n) { return IsSlot(n) && ReadFlag(SlotKey("BonusCoin", n)); }

void WLUser::SetBonusCoin(int n, bool value) {
    if (IsSlot(n)) {
        WriteFlag(SlotKey("BonusCoin", n), value);
    }
}

std::string WLUser::AttendReward() { return Prefs::GetString(Key("AttendReward"), "[]"); }
void WLUser::SetAttendReward(const std::string& value) { Prefs::SetString(Key("AttendReward"), value); }

// A today outside 0 to 4 marks nothing, yet the coins are still added; today 4 marks BonusCoin_5.
void WLUser::Increase_IngameBonus(int today, int blockCnt) {
    // The collected mark and the coins in one commit.
    Prefs::Transaction collected;
    if (today >= 0 && today < kSlots) {
        SetBonusCoin(today + 1, true);
    }
    // Saturate rather than overflow: a huge restored balance must not wrap.
    const int64_t sum = static_cast<int64_t>(Cash()) + blockCnt;
    // The sum is made in 64 bits: 2147483600 plus 100 is 2147483700, which clamps to 2147483647. A
    // sum below zero passes the clamp, but SetCash does not store it and the old balance stays.
    SetCash(static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX)));
}

std::string WLUser::UserJson::ToJson() const { return Platform::ToRecordText(*this); }

std::optional<WLUser::UserJson> WLUser::UserJson::ParseFromJson(std::string_view jsonString) {
    if (ExtensionMethod::IsNullOrEmpty(jsonString)) {
        return std::nullopt;
    }
    // The limit is 1048576 bytes, and a text of exactly that size still passes. Testing before
    // parsing spares the work on an oversized text.
    if (jsonString.size() > kMaxRecordText) {
        Debug::LogError(fmt::format("[WLUser] a backup record of {} bytes is not read", jsonString.size()));
        return std::nullopt;
    }
    const auto document = ExtensionMethod::ParseDocument(jsonString);
    UserJson record;
    // The document is tested first, because an empty optional must not be dereferenced.
    if (!document || !Platform::FromRecordJson(*document, record)) {
        return std::nullopt;
    }
    return record;
}

namespace {

// A record from before the statistics, or with a damaged list, leaves them as they are.
void RestoreStats(const WLUser::UserJson& record) {
    // A list of any other length stops here, before the streak as well; an empty one does so
    // without a log line.
    if (record.stats.size() != PlayStats::kSlots) {
        if (!record.stats.empty()) {
            Debug::LogErrorf("[WLUser] a backup record with {} slot statistics; the statistics are kept",
                             record.stats.size());
        }
        return;
    }
    for (int n = 1; n <= PlayStats::kSlots; ++n) {
        // Slot n sits at index n - 1, the order in which ToJsonString pushes the slots.
        const WLUser::SlotStatsJson& slot = record.stats[static_cast<size_t>(n - 1)];
        PlayStats::Set(n, {slot.cleared, slot.best_tm, slot.total_tm, slot.missions});
    }
    int ignored = 0;
    // Comparing the day with itself asks just whether the call accepts the text; the number is
    // dropped. A refused day keeps the stored streak, though the slots above are already restored.
    if (PlayStats::DaysBetween(record.streak.day, record.streak.day, ignored)) {
        PlayStats::SetStoredStreak({record.streak.days, record.streak.longest, record.streak.day});
    }
}

} // namespace

// Values come through the getters, so table defaults, and the current time when no last play is
// stored, land in the record like saved ones.
std::string WLUser::ToJsonString() {
    UserJson record;
    record.purchased_cnt = PurchasedCount();
    record.hint = Hint();
    record.cash = Cash();
    record.first_played_tm = FirstPlayTime();
    record.last_played_tm = FormatTime(LastPlayTime());
    record.step_1 = LastPlayStep_1();
    record.step_2 = LastPlayStep_2();
    record.step_3 = LastPlayStep_3();
    record.step_4 = LastPlayStep_4();
    record.step_5 = LastPlayStep_5();
    record.daily_bonus_cnt = DailyBonusCount();
    record.reward_ads_cnt = RewardAdsCount();
    record.c_v = AppFacts::Version();
    for (int n = 1; n <= PlayStats::kSlots; ++n) {
        const PlayStats::Slot slot = PlayStats::Of(n);
        record.stats.push_back({slot.cleared, slot.bestSeconds, slot.totalSeconds, slot.missionsWon});
    }
    const PlayStats::Streak streak = PlayStats::StoredStreak();
    record.streak = {streak.days, streak.longest, streak.lastDay};
    return record.ToJson();
}

void WLUser::ParseFromJson(std::string_view jsonString) {
    // The whole record is decoded before the first write, so refused text changes nothing.
    // Purchases, advert and bonus counts and the times are in the record but are not written back.
    const auto record = UserJson::ParseFromJson(jsonString);
    if (!record) {
        return;
    }
    SetHint(record->hint);
    SetCash(record->cash);
    SetLastPlayStep_1(record->step_1);
    SetLastPlayStep_2(record->step_2);
    SetLastPlayStep_3(record->step_3);
    SetLastPlayStep_4(record->step_4);
    SetLastPlayStep_5(record->step_5);
    RestoreStats(*record);
}
