// The player profile: a static facade over the key-value store.
//
// Every getter reads its key on each call and every setter writes at once, so
// there is nothing to load or save. Keys are "Wordlace." + property name, and
// "WL.FirstPlayTime". Flags are stored as 1/0 and read true only for 1. Times
// are stored as the culture's general date-time text; an absent or unreadable
// time reads as DateTime::MinValue() (LastPlayTime: now). UserJson is the
// subset of the profile kept in the online progress backup.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/json.h"
#include "platform/local_clock.h"

class WLUser {
public:
    enum class E_AdsReward { NONE = 0, HINT = 1, PLAY = 2 };

    // The statistics of one daily slot in the backup record.
    struct SlotStatsJson {
        int cleared = 0;
        int best_tm = 0;
        int total_tm = 0;
        int missions = 0;
        static constexpr auto RecordFields() {
            using Platform::Field;
            return std::make_tuple(Field("cleared", &SlotStatsJson::cleared), Field("best_tm", &SlotStatsJson::best_tm),
                                   Field("total_tm", &SlotStatsJson::total_tm),
                                   Field("missions", &SlotStatsJson::missions));
        }
    };
    struct StreakJson {
        int days = 0;
        int longest = 0;
        std::string day;
        static constexpr auto RecordFields() {
            using Platform::Field;
            return std::make_tuple(Field("days", &StreakJson::days), Field("longest", &StreakJson::longest),
                                   Field("day", &StreakJson::day));
        }
    };

    // The backup record; members in this order, compact, no whitespace.
    // "stats" and "streak" came later: a reader that does not know them skips
    // them, and a record without them leaves the statistics as they are.
    struct UserJson {
        int purchased_cnt = 0;
        int hint = 0;
        int cash = 0;
        std::string first_played_tm;
        std::string last_played_tm;
        int step_1 = 0;
        int step_2 = 0;
        int step_3 = 0;
        int step_4 = 0;
        int step_5 = 0;
        int daily_bonus_cnt = 0;
        int reward_ads_cnt = 0;
        std::string c_v;
        std::vector<SlotStatsJson> stats;  // slots 1..5; empty in older records
        StreakJson streak;

        static constexpr auto RecordFields() {
            using Platform::Field;
            return std::make_tuple(
                Field("purchased_cnt", &UserJson::purchased_cnt), Field("hint", &UserJson::hint),
                Field("cash", &UserJson::cash), Field("first_played_tm", &UserJson::first_played_tm),
                Field("last_played_tm", &UserJson::last_played_tm), Field("step_1", &UserJson::step_1),
                Field("step_2", &UserJson::step_2), Field("step_3", &UserJson::step_3),
                Field("step_4", &UserJson::step_4), Field("step_5", &UserJson::step_5),
                Field("daily_bonus_cnt", &UserJson::daily_bonus_cnt),
                Field("reward_ads_cnt", &UserJson::reward_ads_cnt), Field("c_v", &UserJson::c_v),
                Field("stats", &UserJson::stats), Field("streak", &UserJson::streak));
        }

        std::string ToJson() const;
        // The record of a JSON object text; nothing for none, "", "null", text
        // that is not a JSON object, or a text too long to be a record. Absent
        // members and members of another kind or out of range read as 0 / "".
        static std::optional<UserJson> ParseFromJson(std::string_view jsonString);
    };

    // Called after every SetCash, stored or not; the top HUD hooks its refresh here.
    static inline std::function<void()> hudRefresh;

    // Coins; absent: the Systems entry INIT_CASH as an integer. Negative values are not stored.
    static int Cash();
    static void SetCash(int value);
    // Hints; absent: the GameSystems row 17 (INIT_HINT) as an integer. Negative values are not stored.
    static int Hint();
    static void SetHint(int value);

    static int PurchasedCount();
    static void SetPurchasedCount(int value);
    static int RewardAdsCount();
    static void SetRewardAdsCount(int value);
    // Stamps LastDailyBonusTime with now, then stores the count.
    static int DailyBonusCount();
    static void SetDailyBonusCount(int value);
    static int PlayCount();
    static void SetPlayCount(int value);
    // 0 starts a new play-day: PaidPlayCount, Mission_1..5, BonusCoin_1..5 are cleared first.
    static int TodayPlayCount();
    static void SetTodayPlayCount(int value);
    // What the last rollover was for: its play-day and the last play it followed ("" before the first).
    static std::string RolledPlayDay();
    static void SetRolledPlayDay(const std::string& value);
    static int PaidPlayCount();
    static void SetPaidPlayCount(int value);

    static Platform::DateTime LastDailyBonusTime();
    static void SetLastDailyBonusTime(const Platform::DateTime& value);
    static Platform::DateTime LastMessageTime();
    static void SetLastMessageTime(const Platform::DateTime& value);
    static Platform::DateTime LastShopAdsTime();
    static void SetLastShopAdsTime(const Platform::DateTime& value);
    static Platform::DateTime LastShareTime();
    static void SetLastShareTime(const Platform::DateTime& value);
    static Platform::DateTime LastPlayTime();
    static void SetLastPlayTime(const Platform::DateTime& value);
    // The stored text; fixed to now on the first read.
    static std::string FirstPlayTime();

    // Per daily slot, n = 1..5 (slot n - 1); another n reads 0 / false and stores nothing.
    static int LastPlayStep(int n);
    static void SetLastPlayStep(int n, int value);
    static bool Mission(int n);
    static void SetMission(int n, bool value);
    static bool BonusCoin(int n);
    static void SetBonusCoin(int n, bool value);

    static int LastPlayStep_1() { return LastPlayStep(1); }
    static int LastPlayStep_2() { return LastPlayStep(2); }
    static int LastPlayStep_3() { return LastPlayStep(3); }
    static int LastPlayStep_4() { return LastPlayStep(4); }
    static int LastPlayStep_5() { return LastPlayStep(5); }
    static void SetLastPlayStep_1(int value) { SetLastPlayStep(1, value); }
    static void SetLastPlayStep_2(int value) { SetLastPlayStep(2, value); }
    static void SetLastPlayStep_3(int value) { SetLastPlayStep(3, value); }
    static void SetLastPlayStep_4(int value) { SetLastPlayStep(4, value); }
    static void SetLastPlayStep_5(int value) { SetLastPlayStep(5, value); }
    static bool Mission_1() { return Mission(1); }
    static bool Mission_2() { return Mission(2); }
    static bool Mission_3() { return Mission(3); }
    static bool Mission_4() { return Mission(4); }
    static bool Mission_5() { return Mission(5); }
    static void SetMission_1(bool value) { SetMission(1, value); }
    static void SetMission_2(bool value) { SetMission(2, value); }
    static void SetMission_3(bool value) { SetMission(3, value); }
    static void SetMission_4(bool value) { SetMission(4, value); }
    static void SetMission_5(bool value) { SetMission(5, value); }
    static bool BonusCoin_1() { return BonusCoin(1); }
    static bool BonusCoin_2() { return BonusCoin(2); }
    static bool BonusCoin_3() { return BonusCoin(3); }
    static bool BonusCoin_4() { return BonusCoin(4); }
    static bool BonusCoin_5() { return BonusCoin(5); }
    static void SetBonusCoin_1(bool value) { SetBonusCoin(1, value); }
    static void SetBonusCoin_2(bool value) { SetBonusCoin(2, value); }
    static void SetBonusCoin_3(bool value) { SetBonusCoin(3, value); }
    static void SetBonusCoin_4(bool value) { SetBonusCoin(4, value); }
    static void SetBonusCoin_5(bool value) { SetBonusCoin(5, value); }

    // Claimed timed gifts as a JSON array text; absent: "[]".
    static std::string AttendReward();
    static void SetAttendReward(const std::string& value);

    static bool IsTester() { return false; }
    // From the second rewarded advert watched on.
    static bool IsShowRewardVideo() { return RewardAdsCount() > 1; }

    // The coin cells of a stage were collected: marks BonusCoin_(today + 1)
    // for today 0..4, then adds blockCnt coins.
    static void Increase_IngameBonus(int today, int blockCnt);

    static std::string ToJsonString();
    // Restores Hint, Cash and LastPlayStep_1..5 from a backup record text,
    // through their setters, and the statistics when the record has them;
    // nothing for text that is not a record.
    static void ParseFromJson(std::string_view jsonString);

    // The time-key text form, and its lenient reading (current culture).
    static std::string FormatTime(const Platform::DateTime& time);
    static std::optional<Platform::DateTime> ParseTime(std::string_view text);

    // Not stored.
    static inline std::string StageName;
    static inline int Level = 0;
    static inline E_AdsReward AdsReward = E_AdsReward::NONE;
};

inline constexpr std::array<std::string_view, 3> kAdsRewardNames{"NONE", "HINT", "PLAY"};
constexpr std::span<const std::string_view> MemberNames(WLUser::E_AdsReward) { return kAdsRewardNames; }
