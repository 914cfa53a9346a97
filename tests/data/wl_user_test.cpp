/*
 * Checks the stored player profile from two sides: typed accessors are called, then the same keys
 * are read or written raw through `Prefs` to prove what is really stored. Tables of accessor
 * pointers run one set of checks over many integer, flag and time keys; later tests cover setters
 * that touch further keys, and then the JSON backup record, both written and restored. The tests
 * act on static state (preferences, static tables, culture, clock, app version and the
 * `hudRefresh` hook), so seeding, installing the hook and acting must stay in that order.
 */
#include "data/wl_user.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_common.h"
#include "data/keyed_settings.h"
#include "data/play_stats.h"
#include "data/server_static.h"
#include "data_test_support.h"
#include "platform/culture.h"
#include "platform/kv_store.h"

namespace {

using App::AppCommon;
using Platform::DateTime;
using Platform::Prefs;

class WLUserTest : public DataTest::DataLayerTest {
protected:
    // Cash and hint take their absent-key defaults from two different tables, so both must be
    // parsed. The amounts are JSON strings, "500" and "3", which the getters return as the
    // integers 500 and 3.
    void LoadStartingAmounts() {
        Statics::ServerStatic::Parse<Statics::Systems>(R"([{"id":36,"key":"INIT_CASH","value":"500"}])");
        Statics::ServerStatic::Parse<Server::Static::GameSystems>(R"([{"id":17,"key":"INIT_HINT","value":"3"}])");
    }
};

// Spliced into exact text comparisons, so member order and the lack of spaces matter. It also
// serves as a valid empty slot in the restore inputs.
constexpr const char* kNoSlotStats = R"({"cleared":0,"best_tm":0,"total_tm":0,"missions":0})";

// Plain function pointers let one loop drive unrelated accessors; an accessor must be static and
// match these signatures exactly to be listed.
struct IntProperty {
    const char* key;
    int (*get)();
    void (*set)(int);
    // The value read while the key is missing. The 500 and 3 in the table hold only after
    // LoadStartingAmounts has run; the other rows need no table.
    int absent;
};

const IntProperty kIntProperties[] = {
    {"Wordlace.Cash", &WLUser::Cash, &WLUser::SetCash, 500},
    {"Wordlace.Hint", &WLUser::Hint, &WLUser::SetHint, 3},
    {"Wordlace.PurchasedCount", &WLUser::PurchasedCount, &WLUser::SetPurchasedCount, 0},
    {"Wordlace.RewardAdsCount", &WLUser::RewardAdsCount, &WLUser::SetRewardAdsCount, 0},
    {"Wordlace.DailyBonusCount", &WLUser::DailyBonusCount, &WLUser::SetDailyBonusCount, 0},
    {"Wordlace.PlayCount", &WLUser::PlayCount, &WLUser::SetPlayCount, 0},
    {"Wordlace.TodayPlayCount", &WLUser::TodayPlayCount, &WLUser::SetTodayPlayCount, 0},
    {"Wordlace.PaidPlayCount", &WLUser::PaidPlayCount, &WLUser::SetPaidPlayCount, 0},
    {"Wordlace.LastPlayStep_1", &WLUser::LastPlayStep_1, &WLUser::SetLastPlayStep_1, 0},
    {"Wordlace.LastPlayStep_2", &WLUser::LastPlayStep_2, &WLUser::SetLastPlayStep_2, 0},
    {"Wordlace.LastPlayStep_3", &WLUser::LastPlayStep_3, &WLUser::SetLastPlayStep_3, 0},
    {"Wordlace.LastPlayStep_4", &WLUser::LastPlayStep_4, &WLUser::SetLastPlayStep_4, 0},
    {"Wordlace.LastPlayStep_5", &WLUser::LastPlayStep_5, &WLUser::SetLastPlayStep_5, 0},
    {"AppCommon.adShowCount", &AppCommon::AdShowCount, &AppCommon::SetAdShowCount, 0},
};

// The order of the steps matters: the default and the HasKey check must precede the first set, or
// a getter that stores its default would go unnoticed.
TEST_F(WLUserTest, IntegerKeysReadTheirDefaultWhenAbsentAndTheStoredValueAfterwards) {
    LoadStartingAmounts();
    for (const auto& p : kIntProperties) {
        EXPECT_EQ(p.get(), p.absent) << p.key;
        EXPECT_FALSE(Prefs::HasKey(p.key)) << p.key << ": reading must not store";
        p.set(41);
        // The raw read uses -1 as its fallback, so a setter that wrote to a different key fails
        // here with -1 instead of 41.
        EXPECT_EQ(Prefs::GetInt(p.key, -1), 41) << p.key;
        EXPECT_EQ(p.get(), 41) << p.key;
        // Written past the setter, since SetTodayPlayCount(0) has side effects on other keys. The
        // step tells most for cash and hint: a getter treating 0 as absent would return 500 or 3.
        Prefs::SetInt(p.key, 0);
        EXPECT_EQ(p.get(), 0) << p.key << ": a stored 0 is not absent";
    }
}

// A missing row, a value that is not an integer and a wrong row lead to the same 0. "2.5" is not
// cut to 2, and "lots" raises no failure.
TEST_F(WLUserTest, StartingAmountsReadAsZeroWithoutTheirTableEntries) {
    const char* const tables[][2] = {
        {R"([])", R"([])"},
        {R"([{"id":36,"key":"INIT_CASH","value":"lots"}])", R"([{"id":17,"key":"INIT_HINT","value":"2.5"}])"},
        // the hint default is row 17 by id, whatever its key says
        {R"([{"id":1,"key":"AD_REWARD","value":"500"}])", R"([{"id":16,"key":"INIT_HINT","value":"3"}])"},
    };
    for (const auto& t : tables) {
        // Without the reset, rows parsed in an earlier pass could still supply a default and hide
        // a failed lookup.
        DataTest::ResetDataLayer();
        Statics::ServerStatic::Parse<Statics::Systems>(t[0]);
        Statics::ServerStatic::Parse<Server::Static::GameSystems>(t[1]);
        EXPECT_EQ(WLUser::Cash(), 0) << t[0];
        EXPECT_EQ(WLUser::Hint(), 0) << t[1];
    }
    // Continues from the last pass without a reset. Row 16 with the key INIT_HINT gave 0 just
    // above, while row 17 with the key NONE gives 4, so the id decides.
    Statics::ServerStatic::Parse<Server::Static::GameSystems>(R"([{"id":17,"key":"NONE","value":"4"}])");
    EXPECT_EQ(WLUser::Hint(), 4);
}

struct FlagProperty {
    const char* key;
    bool (*get)();
    void (*set)(bool);
    bool absent;
};

// PushEnable is the one row whose absent value is true, which shows that the default belongs to
// the flag and not to the storage format.
const FlagProperty kFlagProperties[] = {
    {"Wordlace.Mission_1", &WLUser::Mission_1, &WLUser::SetMission_1, false},
    {"Wordlace.Mission_2", &WLUser::Mission_2, &WLUser::SetMission_2, false},
    {"Wordlace.Mission_3", &WLUser::Mission_3, &WLUser::SetMission_3, false},
    {"Wordlace.Mission_4", &WLUser::Mission_4, &WLUser::SetMission_4, false},
    {"Wordlace.Mission_5", &WLUser::Mission_5, &WLUser::SetMission_5, false},
    {"Wordlace.BonusCoin_1", &WLUser::BonusCoin_1, &WLUser::SetBonusCoin_1, false},
    {"Wordlace.BonusCoin_2", &WLUser::BonusCoin_2, &WLUser::SetBonusCoin_2, false},
    {"Wordlace.BonusCoin_3", &WLUser::BonusCoin_3, &WLUser::SetBonusCoin_3, false},
    {"Wordlace.BonusCoin_4", &WLUser::BonusCoin_4, &WLUser::SetBonusCoin_4, false},
    {"Wordlace.BonusCoin_5", &WLUser::BonusCoin_5, &WLUser::SetBonusCoin_5, false},
    {"AppCommon.IsNoADS", &AppCommon::IsNoADS, &AppCommon::SetIsNoADS, false},
    {"AppCommon.PushEnable", &AppCommon::PushEnable, &AppCommon::SetPushEnable, true},
};

TEST_F(WLUserTest, FlagsAreStoredAsOneAndZeroAndReadTrueOnlyForOne) {
    for (const auto& p : kFlagProperties) {
        EXPECT_EQ(p.get(), p.absent) << p.key;
        p.set(true);
        EXPECT_EQ(Prefs::GetInt(p.key, -1), 1) << p.key;
        EXPECT_TRUE(p.get()) << p.key;
        p.set(false);
        EXPECT_EQ(Prefs::GetInt(p.key, -1), 0) << p.key;
        EXPECT_FALSE(p.get()) << p.key;
        // A getter testing for non-zero would return true for 2 and -1. For PushEnable the loop
        // also shows that an odd stored number reads as false and does not fall back to the
        // default of true.
        for (const int stored : {2, -1}) {
            Prefs::SetInt(p.key, stored);
            EXPECT_FALSE(p.get()) << p.key << " = " << stored;
        }
    }
}

TEST_F(WLUserTest, TextKeysAndTheirDefaults) {
    // The default is an empty JSON array and not empty text, so code that parses the value gets a
    // valid document before anything is stored.
    EXPECT_EQ(WLUser::AttendReward(), "[]");
    EXPECT_EQ(AppCommon::PushToken(), "");
    AppCommon::SetPushToken("token-1");
    EXPECT_EQ(Prefs::GetString("AppCommon.pushToken"), "token-1");
    WLUser::SetAttendReward(R"([{"id":1,"isRewared":1}])");
    EXPECT_EQ(Prefs::GetString("Wordlace.AttendReward"), R"([{"id":1,"isRewared":1}])");
}

TEST_F(WLUserTest, NegativeCashAndHintAreNotStoredAndCashStillRefreshesTheHud) {
    // The HUD animates towards the stored amount, so it must be told after the store.
    std::vector<int> seenByHud;
    // The hook reads the balance back instead of counting calls. If SetCash notified before
    // storing, the first entry would not be 120.
    WLUser::hudRefresh = [&] { seenByHud.push_back(WLUser::Cash()); };
    WLUser::SetCash(120);
    WLUser::SetHint(4);
    // The refused -5 leaves 120 stored but still calls the hook, giving the second 120 in the
    // list. Neither SetHint call adds an entry, so hint changes do not refresh the HUD.
    WLUser::SetCash(-5);
    WLUser::SetHint(-1);
    EXPECT_EQ(Prefs::GetInt("Wordlace.Cash"), 120);
    EXPECT_EQ(Prefs::GetInt("Wordlace.Hint"), 4);
    EXPECT_EQ(seenByHud, (std::vector<int>{120, 120}));
    // Zero is a legal balance: the guard rejects values below 0 and must not be tightened to
    // reject 0.
    WLUser::SetCash(0);
    EXPECT_EQ(WLUser::Cash(), 0);
    EXPECT_EQ(seenByHud, (std::vector<int>{120, 120, 0}));
}

// SetTodayPlayCount doubles as the day reset. Passing 0 also zeroes the paid count and the ten
// slot flags; passing 3 stores the count and leaves them alone.
TEST_F(WLUserTest, ANewPlayDayClearsTheDaysFlagsAndPaidCountOnlyForZero) {
    const auto fill = [] {
        WLUser::SetPaidPlayCount(4);
        for (int n = 1; n <= 5; ++n) {
            WLUser::SetMission(n, true);
            WLUser::SetBonusCoin(n, true);
        }
    };
    fill();
    WLUser::SetTodayPlayCount(3);
    EXPECT_EQ(WLUser::TodayPlayCount(), 3);
    EXPECT_EQ(WLUser::PaidPlayCount(), 4);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_TRUE(WLUser::Mission(n));
        EXPECT_TRUE(WLUser::BonusCoin(n));
    }
    WLUser::SetTodayPlayCount(0);
    // The -1 fallback tells a stored 0 from a deleted key, so the reset must write zeros and not
    // remove the keys.
    EXPECT_EQ(Prefs::GetInt("Wordlace.TodayPlayCount", -1), 0);
    EXPECT_EQ(Prefs::GetInt("Wordlace.PaidPlayCount", -1), 0);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(Prefs::GetInt("Wordlace.Mission_" + std::to_string(n), -1), 0) << n;
        EXPECT_EQ(Prefs::GetInt("Wordlace.BonusCoin_" + std::to_string(n), -1), 0) << n;
    }
}

// `today` counts from zero and selects slot today + 1, so 0 marks slot 1 and 4 marks slot 5.
// Values outside 0 to 4 mark no slot but still pay the coins.
struct BonusCase {
    int today;
    int blockCnt;
    int flagSet;  // 0: none
    int cashAfter;
};

TEST_F(WLUserTest, IngameBonusMarksTheSlotAndAddsTheCoins) {
    // One coin is added per block to a balance of 100: {4, 12} marks slot 5 and gives 112. {2, 0}
    // pays nothing yet still marks slot 3.
    const BonusCase cases[] = {
        {0, 3, 1, 103}, {4, 12, 5, 112}, {7, 12, 0, 112}, {-1, 5, 0, 105}, {5, 5, 0, 105}, {2, 0, 3, 100},
    };
    for (const auto& c : cases) {
        // Flags from the previous case would otherwise still read true and break the check that
        // exactly the expected slot is set.
        Prefs::DeleteAll();
        WLUser::SetCash(100);
        int refreshes = 0;
        // Installed after the opening SetCash, so the single refresh expected below comes from the
        // bonus itself.
        WLUser::hudRefresh = [&] { ++refreshes; };
        WLUser::Increase_IngameBonus(c.today, c.blockCnt);
        EXPECT_EQ(WLUser::Cash(), c.cashAfter) << c.today;
        EXPECT_EQ(refreshes, 1);
        for (int n = 1; n <= 5; ++n) {
            EXPECT_EQ(WLUser::BonusCoin(n), n == c.flagSet) << "today " << c.today << " slot " << n;
        }
        // The hook refers to `refreshes`, which dies with this pass, and the next pass calls
        // SetCash before installing a new hook. It has to be cleared here.
        WLUser::hudRefresh = nullptr;
    }
}

// 2147483600 + 100 is 53 above the largest int, so the sum is capped at 2147483647. A sum wrapped
// to a negative would be refused by SetCash, and the coins would be lost.
TEST_F(WLUserTest, IngameBonusDoesNotWrapAHugeBalance) {
    WLUser::SetCash(2147483600);
    WLUser::Increase_IngameBonus(0, 100);
    EXPECT_EQ(WLUser::Cash(), 2147483647);
}

// Setting the count also records the current time as the claim time. Code that wants to change the
// count alone has to write the key directly.
TEST_F(WLUserTest, DailyBonusCountStampsTheClaimTime) {
    EXPECT_EQ(WLUser::LastDailyBonusTime(), DateTime::MinValue());
    WLUser::SetDailyBonusCount(6);
    EXPECT_EQ(WLUser::DailyBonusCount(), 6);
    EXPECT_EQ(WLUser::LastDailyBonusTime(), kNow);
    EXPECT_EQ(Prefs::GetString("Wordlace.LastDailyBonusTime"), Platform::Culture::FormatGeneral(kNow));
}

struct TimeProperty {
    const char* key;
    DateTime (*get)();
    void (*set)(const DateTime&);
};

const TimeProperty kTimeProperties[] = {
    {"Wordlace.LastDailyBonusTime", &WLUser::LastDailyBonusTime, &WLUser::SetLastDailyBonusTime},
    {"Wordlace.LastMessageTime", &WLUser::LastMessageTime, &WLUser::SetLastMessageTime},
    {"Wordlace.LastShopAdsTime", &WLUser::LastShopAdsTime, &WLUser::SetLastShopAdsTime},
    {"Wordlace.LastShareTime", &WLUser::LastShareTime, &WLUser::SetLastShareTime},
    {"Wordlace.LastPlayTime", &WLUser::LastPlayTime, &WLUser::SetLastPlayTime},
};

// The text is written and read under the same culture, which is set before both. Time zone and
// calendar rules play no part in the expectations; the stored text must match FormatGeneral for
// that culture.
TEST_F(WLUserTest, TimeKeysHoldTheCulturesGeneralTextAndReadBackToTheSecond) {
    // The afternoon hour exposes a lost AM/PM mark, and 9 March would become 3 September if day
    // and month were swapped. The reading is promised to the second, so the 678 milliseconds are
    // not compared with `==`.
    const DateTime written{2026, 3, 9, 23, 4, 5, 678};
    for (const char* culture : {"en-US", "ko-KR", "de-DE", "th-TH", "ja-JP"}) {
        Platform::Culture::SetCurrent(culture);
        for (const auto& p : kTimeProperties) {
            p.set(written);
            EXPECT_EQ(Prefs::GetString(p.key), Platform::Culture::FormatGeneral(written)) << culture << ' ' << p.key;
            EXPECT_EQ(p.get().ToIso(), written.ToIso()) << culture << ' ' << p.key;
        }
    }
}

TEST_F(WLUserTest, AbsentOrUnreadableTimesReadAsMinValueExceptLastPlayTime) {
    // The null pointer stands for a key that is not stored at all. The cast is needed because the
    // list's element type cannot be deduced from a bare nullptr beside string literals.
    for (const char* stored : {static_cast<const char*>(nullptr), "", "yesterday", "null"}) {
        Prefs::DeleteAll();
        for (const auto& p : kTimeProperties) {
            if (stored) {
                Prefs::SetString(p.key, stored);
            }
            // LastPlayTime falls back to the current time and the other four to MinValue, so a
            // caller cannot tell from its value that no play was stored.
            const DateTime expected = std::string(p.key) == "Wordlace.LastPlayTime" ? kNow : DateTime::MinValue();
            EXPECT_EQ(p.get(), expected) << p.key << " = " << (stored ? stored : "absent");
        }
        EXPECT_EQ(Prefs::HasKey("Wordlace.LastPlayTime"), stored != nullptr) << "reading stores nothing";
    }
}

// Stored times carry no note of their culture. Changing the culture between write and read can
// therefore turn a valid time into MinValue.
TEST_F(WLUserTest, ATimeWrittenUnderAnotherCultureThatDoesNotParseReadsAsAbsent) {
    Platform::Culture::SetCurrent("ko-KR");
    WLUser::SetLastShareTime({2026, 12, 22, 15, 30, 0});
    Platform::Culture::SetCurrent("en-US");
    EXPECT_EQ(WLUser::LastShareTime(), DateTime::MinValue()) << Prefs::GetString("Wordlace.LastShareTime");
}

// Unlike the other time getters, this one writes: the first read stores the current time as text,
// and later reads return that text as it stands.
TEST_F(WLUserTest, FirstPlayTimeIsFixedAtItsFirstReadAndReturnedUnparsed) {
    EXPECT_FALSE(Prefs::HasKey("WL.FirstPlayTime"));
    const std::string first = WLUser::FirstPlayTime();
    EXPECT_EQ(first, Platform::Culture::FormatGeneral(kNow));
    EXPECT_EQ(Prefs::GetString("WL.FirstPlayTime"), first);
    // Moving the clock makes a getter that recomputes the time visible, since its text would be
    // three days later.
    Platform::LocalClock::SetNow(kNow.AddDays(3), true);
    EXPECT_EQ(WLUser::FirstPlayTime(), first);
    // Empty text and the word "null" count as absent and are replaced with a new stamp. Other
    // text, even "not a time", is kept and returned.
    for (const char* absent : {"", "null"}) {
        Prefs::SetString("WL.FirstPlayTime", absent);
        EXPECT_EQ(WLUser::FirstPlayTime(), Platform::Culture::FormatGeneral(kNow.AddDays(3))) << absent;
    }
    Prefs::SetString("WL.FirstPlayTime", "not a time");
    EXPECT_EQ(WLUser::FirstPlayTime(), "not a time");
}

TEST_F(WLUserTest, DerivedPropertiesAndInMemoryFields) {
    EXPECT_FALSE(WLUser::IsTester());
    // The reward video shows from a count of 2 upwards; 1 is the last value that hides it.
    const std::pair<int, bool> cases[] = {{0, false}, {1, false}, {2, true}, {9, true}};
    for (const auto& [count, shows] : cases) {
        WLUser::SetRewardAdsCount(count);
        EXPECT_EQ(WLUser::IsShowRewardVideo(), shows) << count;
    }
    WLUser::StageName = "5x5_12";
    EXPECT_FALSE(Prefs::HasKey("Wordlace.StageName"));
    EXPECT_EQ(VornUtil::EnumName(WLUser::E_AdsReward::PLAY), "PLAY");
}

// The version is part of the key, so going from 1.2.0 to 1.2.1 reads a key that was never set and
// the answer returns to false.
TEST_F(WLUserTest, ReviewAskBelongsToOneAppVersion) {
    AppCommon::SetVersion("1.2.0");
    EXPECT_FALSE(AppCommon::IsReviewAsk());
    AppCommon::SetIsReviewAsk(true);
    EXPECT_EQ(Prefs::GetInt("IsReviewAsk1.2.0", -1), 1);
    EXPECT_TRUE(AppCommon::IsReviewAsk());
    AppCommon::SetVersion("1.2.1");
    EXPECT_FALSE(AppCommon::IsReviewAsk());
}

// Slots run from 1 to 5. The getters refuse other numbers too, so reading back 0 or false proves
// little by itself; the HasKey checks show that nothing was stored.
TEST_F(WLUserTest, SlotPropertiesOutsideOneToFiveStoreNothing) {
    for (const int n : {0, 6, -1}) {
        WLUser::SetLastPlayStep(n, 9);
        WLUser::SetMission(n, true);
        WLUser::SetBonusCoin(n, true);
        EXPECT_EQ(WLUser::LastPlayStep(n), 0);
        EXPECT_FALSE(WLUser::Mission(n));
        EXPECT_FALSE(WLUser::BonusCoin(n));
    }
    EXPECT_FALSE(Prefs::HasKey("Wordlace.LastPlayStep_0"));
    EXPECT_FALSE(Prefs::HasKey("Wordlace.Mission_6"));
}

// ---- The backup record ----

TEST_F(WLUserTest, TheRecordTextHasEveryMemberInOrderWithoutWhitespace) {
    AppCommon::SetVersion("0.9.3");
    WLUser::SetPurchasedCount(2);
    WLUser::SetHint(7);
    WLUser::SetCash(1250);
    WLUser::SetLastPlayStep_1(11);
    WLUser::SetLastPlayStep_2(5);
    WLUser::SetLastPlayStep_3(4);
    WLUser::SetLastPlayStep_4(3);
    WLUser::SetLastPlayStep_5(1);
    // Written directly because SetDailyBonusCount would also stamp the claim time, which this
    // record does not carry.
    Prefs::SetInt("Wordlace.DailyBonusCount", 8);
    WLUser::SetRewardAdsCount(6);
    WLUser::SetLastPlayTime({2026, 12, 21, 22, 15, 0});
    // FirstPlayTime returns stored text unparsed, so arbitrary characters can reach the record.
    // The quotes check that they are escaped.
    Prefs::SetString("WL.FirstPlayTime", "first \"quoted\"");
    // Filling slots 1 and 5 and leaving 2 to 4 empty shows that the array is positional: unused
    // slots are written as zeros, not left out.
    PlayStats::Set(1, {3, 40, 150, 2});
    PlayStats::Set(5, {1, 600, 600, 0});
    PlayStats::SetStoredStreak({2, 5, "2026-12-21"});
    EXPECT_EQ(WLUser::ToJsonString(),
              R"({"purchased_cnt":2,"hint":7,"cash":1250,"first_played_tm":"first \"quoted\"",)"
              R"("last_played_tm":")" +
                  Platform::Culture::FormatGeneral({2026, 12, 21, 22, 15, 0}) +
                  R"(","step_1":11,"step_2":5,"step_3":4,"step_4":3,"step_5":1,"daily_bonus_cnt":8,)"
                  R"("reward_ads_cnt":6,"c_v":"0.9.3","stats":[{"cleared":3,"best_tm":40,"total_tm":150,"missions":2},)"
                  R"({"cleared":0,"best_tm":0,"total_tm":0,"missions":0},{"cleared":0,"best_tm":0,"total_tm":0,"missions":0},)"
                  R"({"cleared":0,"best_tm":0,"total_tm":0,"missions":0},{"cleared":1,"best_tm":600,"total_tm":600,"missions":0}],)"
                  R"("streak":{"days":2,"longest":5,"day":"2026-12-21"}})");
}

// Building the record is not a pure read. It stores FirstPlayTime if that was missing, while the
// current time used for the last play stays out of the preferences.
TEST_F(WLUserTest, TheRecordOfAFreshProfileFixesFirstPlayTimeAndUsesNow) {
    LoadStartingAmounts();
    const std::string now = Platform::Culture::FormatGeneral(kNow);
    EXPECT_EQ(WLUser::ToJsonString(),
              R"({"purchased_cnt":0,"hint":3,"cash":500,"first_played_tm":")" + now + R"(","last_played_tm":")" +
                  now + R"(","step_1":0,"step_2":0,"step_3":0,"step_4":0,"step_5":0,"daily_bonus_cnt":0,)" +
                  R"("reward_ads_cnt":0,"c_v":")" + AppCommon::Version() + R"(","stats":[)" + kNoSlotStats + "," +
                  kNoSlotStats + "," + kNoSlotStats + "," + kNoSlotStats + "," + kNoSlotStats +
                  R"(],"streak":{"days":0,"longest":0,"day":""}})");
    EXPECT_EQ(Prefs::GetString("WL.FirstPlayTime"), now);
    EXPECT_FALSE(Prefs::HasKey("Wordlace.LastPlayTime"));
}

struct RestoreCase {
    const char* record;
    int hint, cash;
    std::vector<int> steps;
};

TEST_F(WLUserTest, RestoringARecordSetsHintCashAndStepsThroughTheirSetters) {
    // A member missing from the record is not left alone: it reads as 0 and is stored. With only
    // cash given, hint goes from 9 to 0 and the steps from 41 to 45 go to 0.
    const RestoreCase cases[] = {
        {R"({"cash":100})", 0, 100, {0, 0, 0, 0, 0}},
        {R"({"hint":4,"cash":900,"step_1":12,"step_2":3,"step_3":2,"step_4":1,"step_5":7})", 4, 900, {12, 3, 2, 1, 7}},
        // negative amounts are skipped by the setters; the rest is applied
        {R"({"hint":-2,"cash":-50,"step_1":5})", 9, 77, {5, 0, 0, 0, 0}},
        // members of another kind or out of range read as 0
        {R"({"hint":"4","cash":1e30,"step_1":3.5,"step_2":true,"step_3":99999999999})", 0, 0, {0, 0, 0, 0, 0}},
        {R"({})", 0, 0, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Prefs::DeleteAll();
        // The values differ from the expected ones, except where a negative amount must be
        // skipped: -2 and -50 leave exactly 9 and 77.
        WLUser::SetHint(9);
        WLUser::SetCash(77);
        for (int n = 1; n <= 5; ++n) {
            WLUser::SetLastPlayStep(n, 40 + n);
        }
        // The play counts are not part of the record, so restoring must leave 33 and 2 as they
        // are.
        WLUser::SetPlayCount(33);
        WLUser::SetTodayPlayCount(2);
        int refreshes = 0;
        WLUser::hudRefresh = [&] { ++refreshes; };
        WLUser::ParseFromJson(c.record);
        WLUser::hudRefresh = nullptr;
        EXPECT_EQ(WLUser::Hint(), c.hint) << c.record;
        EXPECT_EQ(WLUser::Cash(), c.cash) << c.record;
        // One refresh is expected even for the record with cash -50, because SetCash notifies also
        // when it refuses the amount.
        EXPECT_EQ(refreshes, 1) << c.record;
        for (int n = 1; n <= 5; ++n) {
            EXPECT_EQ(WLUser::LastPlayStep(n), c.steps[n - 1]) << c.record << " step " << n;
        }
        EXPECT_EQ(WLUser::PlayCount(), 33);
        EXPECT_EQ(WLUser::TodayPlayCount(), 2);
    }
}

struct StatsRestoreCase {
    const char* label;
    std::string record;
    PlayStats::Slot slot1;
    PlayStats::Streak streak;
};

// Slots and streak are judged separately from each other and from the amounts. The slots need an
// array of five objects, and the streak needs a readable day; a rejected part keeps its local
// value while the rest is applied.
TEST_F(WLUserTest, TheStatisticsRestoreOnlyFromARecordThatCarriesThemWhole) {
    const PlayStats::Slot localSlot{9, 30, 400, 4};
    const PlayStats::Streak localStreak{3, 6, "2026-12-20"};
    std::string fourEmpty;
    // Each piece starts with a comma, so the text can follow a first slot directly and bring the
    // array to five.
    for (int n = 2; n <= 5; ++n) fourEmpty += std::string(",") + kNoSlotStats;
    const std::string fiveSlots = R"([{"cleared":12,"best_tm":41,"total_tm":900,"missions":7})" + fourEmpty + "]";
    // Negative counts do not reject a slot. Each is raised to 0, so -5, -1, -9 and -2 replace the
    // local 9, 30, 400 and 4 with zeros.
    const StatsRestoreCase cases[] = {
        // a record from before the statistics: the step restores, the statistics stay
        {"old record", R"({"cash":100,"step_1":12,"c_v":"0.9"})", localSlot, localStreak},
        {"whole", R"({"cash":100,"stats":)" + fiveSlots + R"(,"streak":{"days":2,"longest":8,"day":"2026-12-23"}})",
         {12, 41, 900, 7}, {2, 8, "2026-12-23"}},
        // members this version does not know are skipped, as an older game skips the statistics
        {"unknown members", R"({"cash":100,"stats":)" + fiveSlots + R"(,"streak":{"days":2,"longest":8,"day":"2026-12-23","x":1},"later":{"a":[1]}})",
         {12, 41, 900, 7}, {2, 8, "2026-12-23"}},
        {"two slots", R"({"cash":100,"stats":[)" + std::string(kNoSlotStats) + "," + kNoSlotStats + "]}", localSlot,
         localStreak},
        {"slot not a record", R"({"cash":100,"stats":[1,2,3,4,5]})", localSlot, localStreak},
        // the slots restore; a streak without a play-day does not
        {"streak day damaged", R"({"cash":100,"stats":)" + fiveSlots + R"(,"streak":{"days":40,"longest":40,"day":"yesterday"}})",
         {12, 41, 900, 7}, localStreak},
        {"negative counts", R"({"cash":100,"stats":[{"cleared":-5,"best_tm":-1,"total_tm":-9,"missions":-2})" + fourEmpty + "]}",
         {0, 0, 0, 0}, localStreak},
    };
    for (const auto& c : cases) {
        Prefs::DeleteAll();
        PlayStats::Set(1, localSlot);
        PlayStats::SetStoredStreak(localStreak);
        WLUser::ParseFromJson(c.record);
        // Cash is 100 in every case, which shows that rejected statistics do not stop the rest of
        // the restore.
        EXPECT_EQ(WLUser::Cash(), 100) << c.label;
        EXPECT_EQ(PlayStats::Of(1), c.slot1) << c.label;
        EXPECT_EQ(PlayStats::StoredStreak(), c.streak) << c.label;
    }
    EXPECT_EQ(ErrorsContaining("slot statistics"), 1u);  // the record with two slots
}

// Unlike "{}", which is a record and resets the amounts to 0, these texts must leave the stored
// values untouched. An object inside an array is not unwrapped.
TEST_F(WLUserTest, TextThatIsNotARecordRestoresNothing) {
    for (const char* text : {"", "null", "[]", "[{\"cash\":5}]", "\"cash\"", "42", "{\"cash\":", "nul"}) {
        WLUser::SetCash(77);
        WLUser::SetLastPlayStep_1(8);
        WLUser::ParseFromJson(text);
        EXPECT_EQ(WLUser::Cash(), 77) << text;
        EXPECT_EQ(WLUser::LastPlayStep_1(), 8) << text;
        // The nested ParseFromJson only returns the parsed record as an optional; the one on
        // WLUser applies it to the preferences.
        EXPECT_FALSE(WLUser::UserJson::ParseFromJson(text).has_value()) << text;
    }
}

TEST_F(WLUserTest, ARecordReadsBackWhatItWrote) {
    WLUser::UserJson record;
    record.purchased_cnt = 1;
    record.hint = 2;
    record.cash = 3;
    record.first_played_tm = "오후 3:04:05";
    record.step_5 = 250;
    record.c_v = "1.0";
    const auto back = WLUser::UserJson::ParseFromJson(record.ToJson());
    ASSERT_TRUE(back.has_value());
    // Comparing the full texts also covers the members left at their defaults, and the non-ASCII
    // time text must survive the trip.
    EXPECT_EQ(back->ToJson(), record.ToJson());
    const auto partial = WLUser::UserJson::ParseFromJson(R"({"step_1":4,"c_v":7,"unknown":[1,2]})");
    ASSERT_TRUE(partial.has_value());
    EXPECT_EQ(partial->step_1, 4);
    EXPECT_EQ(partial->c_v, "");
    EXPECT_EQ(partial->first_played_tm, "");
    EXPECT_EQ(partial->cash, 0);
}

struct HostileCase {
    std::string text;
    bool isRecord;
    int cash;  // of the record
};

// Two outcomes are kept apart: a text that is refused whole, and a record in which an unusable
// member reads as 0. The difference matters on restore, since a refused text keeps the balance of
// 77 and a record overwrites it.
TEST_F(WLUserTest, HostileBackupTextsGiveNothingOrARecordWithTheDocumentedReadings) {
    std::string paddedObject(50u << 20, ' ');  // 50 MB: a JSON object padded with spaces
    paddedObject.front() = '{';
    paddedObject.back() = '}';
    // 100000 levels would exhaust the stack of a parser that recurses without a limit; the case
    // with 60 levels shows that moderate nesting is still accepted.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Numbers that parse but do not fit an int, such as 18446744073709551615 or -2147483649 (one
    // below the minimum), read as 0 and the record stands. A number too large for a double makes
    // the whole text invalid.
    const HostileCase cases[] = {
        {std::string("\0\xff\xfe{", 4), false, 0},
        {"{\"cash\":" + std::string(400, '9') + "}", false, 0},  // overflows even a double
        {"{\"cash\":1e999999}", false, 0},
        {"{\"cash\":18446744073709551615}", true, 0},
        {"{\"cash\":-2147483649}", true, 0},
        {deep, false, 0},
        {"{\"a\":" + deep + ",\"cash\":5}", false, 0},  // nested too deep to be read safely
        {"{\"a\":" + std::string(60, '[') + std::string(60, ']') + ",\"cash\":5}", true, 5},
        {"{\"cash\":5,\"cash\":\"x\"}", true, 0},  // the later member wins, and is not a number
        {"{\"first_played_tm\":\"\\ud800\",\"cash\":5}", false, 0},  // a lone surrogate
        {"{\"cash\":{\"cash\":5}}", true, 0},
        {std::move(paddedObject), false, 0},
        {"{\"c_v\":\"" + std::string(50u << 20, 'x') + "\"}", false, 0},
    };
    for (const auto& c : cases) {
        // Keeps a failure message short, as some texts are 50 MB long.
        const auto label = c.text.substr(0, 40);
        const auto record = WLUser::UserJson::ParseFromJson(c.text);
        ASSERT_EQ(record.has_value(), c.isRecord) << label;
        WLUser::SetCash(77);
        WLUser::ParseFromJson(c.text);
        EXPECT_EQ(WLUser::Cash(), c.isRecord ? c.cash : 77) << label;
        if (record) {
            EXPECT_EQ(record->cash, c.cash) << label;
            EXPECT_EQ(record->hint, 0) << label;
        }
    }
    EXPECT_EQ(ErrorsContaining("backup record"), 4u);  // the two 50 MB texts, read twice each
    EXPECT_EQ(ErrorsContaining("nested deeper"), 4u);   // the two deep texts, read twice each
}

} // namespace
