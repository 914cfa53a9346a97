/*
 * Checks how table rows are indexed by key, drawn by probability and remembered as rewarded.
 * Tables go in as JSON through ServerStatic::Parse, the reward set goes in as profile text through
 * WLUser, and the results are read back through static lookups. Tables, indexes and the reward set
 * are shared state, so the fixtures build on DataLayerTest, which clears them around each test. A
 * test that needs a fresh start between its own cases has to clear that state itself.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/keyed_settings.h"
#include "data/reward_tables.h"
#include "data/server_static.h"
#include "data/wl_user.h"
#include "data_test_support.h"
#include "platform/kv_store.h"
#include "platform/random.h"

namespace {

using Server::Static::DailyBonus;
using Server::Static::GameSystems;
using Server::Static::MessageReward;
using Statics::RemoteConfig;
using Statics::ServerStatic;
using Statics::Systems;

class KeyedSettingsTest : public DataTest::DataLayerTest {};

TEST_F(KeyedSettingsTest, LooksUpByKeyNameOrNumber) {
    // Row 2 has the key as the number 36 and row 3 as the text "19"; both resolve to the member
    // with that value, INIT_CASH and HELP_TO.
    ServerStatic::Parse<Systems>(R"([
        {"id":1,"key":"AD_REWARD","value":"30"},
        {"id":2,"key":36,"value":"500"},
        {"id":3,"key":"19","value":"help@example.invalid"},
        {"id":4,"key":"ad_reward","value":"lower case binds NONE"}
    ])");
    EXPECT_EQ(Systems::Get(Systems::ID::AD_REWARD), "30");
    EXPECT_EQ(Systems::Get(Systems::ID::INIT_CASH), "500");
    EXPECT_EQ(Systems::Get(Systems::ID::HELP_TO), "help@example.invalid");
    // The name ad_reward matches no member exactly and is no integer either, so the row lands on
    // NONE. It can be read there, and nothing is logged.
    EXPECT_EQ(Systems::Get(Systems::ID::NONE), "lower case binds NONE");
    EXPECT_EQ(log_.lines.size(), 0u);
}

TEST_F(KeyedSettingsTest, AMissingEntryLogsNotContainAndReadsEmpty) {
    // One row is enough for the index to be built, so the miss below is about the key and not
    // about an empty table.
    ServerStatic::Parse<Systems>(R"([{"id":1,"key":"INIT_CASH","value":"500"}])");
    EXPECT_EQ(Systems::Get(Systems::ID::AD_REWARD), "");
    ASSERT_EQ(log_.lines.size(), 1u);
    EXPECT_EQ(log_.lines[0].message, "Not Contain : AD_REWARD");
}

TEST_F(KeyedSettingsTest, ADuplicateKeyKeepsTheFirstValueAndLogsOnceWhenTheIndexIsBuilt) {
    ServerStatic::Parse<Systems>(R"([
        {"id":1,"key":"AD_REWARD","value":"30"},
        {"id":2,"key":"AD_REWARD","value":"99"}
    ])");
    EXPECT_EQ(Systems::Get(Systems::ID::AD_REWARD), "30");
    // If duplicates were reported on each lookup, this second one would raise the error count to
    // 2.
    EXPECT_EQ(Systems::Get(Systems::ID::AD_REWARD), "30");
    ASSERT_EQ(log_.Count(Platform::LogType::Error), 1u);
    // The line names the value that was dropped, 99, not the one that was kept.
    EXPECT_EQ(log_.lines[0].message, "AD_REWARD : 99");
}

TEST_F(KeyedSettingsTest, TheIndexIsBuiltOnceTheTableHasRowsAndNeverRebuilt) {
    // While the table is empty every lookup tries again.
    EXPECT_EQ(GameSystems::Get(GameSystems::ID::PLAY_REWARD), "");
    ServerStatic::Parse<GameSystems>(R"([{"id":8,"key":"PLAY_REWARD","value":"20"}])");
    EXPECT_EQ(GameSystems::Get(GameSystems::ID::PLAY_REWARD), "20");
    ServerStatic::Parse<GameSystems>(R"([{"id":8,"key":"PLAY_REWARD","value":"75"}])");
    EXPECT_EQ(GameSystems::Get(GameSystems::ID::PLAY_REWARD), "20");
    // The second Parse did replace row 8. From then on a lookup by id gives 75 while a lookup by
    // key still gives 20 from the index.
    EXPECT_EQ(ServerStatic::Get<GameSystems>(8)->value, "75");
}

TEST_F(KeyedSettingsTest, RemoteConfigHasNoTableAndReadsEmpty) {
    EXPECT_EQ(RemoteConfig::Get(RemoteConfig::ID::ENABLE_GOOGLE_PLAY), "");
    EXPECT_EQ(LinesContaining("Not Contain : ENABLE_GOOGLE_PLAY"), 1u);
}

class DailyBonusTest : public DataTest::DataLayerTest {
protected:
    // Builds one row per probability, with id i + 1 and cnt ten times the id: {0.5, 0.3, 0.2}
    // becomes ids 1, 2, 3 with cnt 10, 20, 30.
    void Load(const std::vector<float>& probabilities) {
        std::string table = "[";
        for (size_t i = 0; i < probabilities.size(); ++i) {
            // Doubled braces are fmt's escape for literal ones, and the comma goes before each row
            // except the first.
            table += (i ? "," : "") + fmt::format(R"({{"id":{},"reward_type":1,"cnt":{},"probability":{}}})", i + 1,
                                                  10 * (i + 1), probabilities[i]);
        }
        ServerStatic::Parse<DailyBonus>(table + "]");
    }
};

struct DrawCase {
    std::vector<float> probabilities;
    // A draw from 0 to 9999, so one step stands for 0.0001 of probability.
    int r;
    int expectedId;
};

// A row is taken when r lies below the running sum up to and including it. For 0.5, 0.3, 0.2 the
// sums are 5000, 8000 and 10000: 4999 gives row 1, 5000 gives row 2 and 8000 gives row 3.
TEST_F(DailyBonusTest, TheDrawWalksTheRunningSumOfProbabilities) {
    const DrawCase cases[] = {
        {{0.5f, 0.3f, 0.2f}, 0, 1},
        {{0.5f, 0.3f, 0.2f}, 4999, 1},
        {{0.5f, 0.3f, 0.2f}, 5000, 2},
        {{0.5f, 0.3f, 0.2f}, 7999, 2},
        {{0.5f, 0.3f, 0.2f}, 8000, 3},
        {{0.5f, 0.3f, 0.2f}, 9999, 3},
        // what the probabilities leave uncovered falls to the last row
        {{0.2f, 0.2f}, 1999, 1},
        {{0.2f, 0.2f}, 2000, 2},
        {{0.2f, 0.2f}, 9999, 2},
        // a row of probability 0 is skipped unless it is the last one
        {{0.0f, 1.0f}, 0, 2},
        {{0.5f, 0.0f, 0.4f}, 5000, 3},
        {{0.5f, 0.4f, 0.0f}, 9500, 3},
        // rows after the sum reaches 1 are never drawn
        {{0.6f, 0.4f, 0.5f}, 9999, 2},
    };
    for (const auto& c : cases) {
        // Has to replace the whole table: if row 3 of the earlier cases survived, r = 9999 over
        // {0.2, 0.2} would give 3 instead of 2.
        Load(c.probabilities);
        const auto row = DailyBonus::RewardForDraw(c.r);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->id, c.expectedId) << "r = " << c.r << ", " << c.probabilities.size() << " rows";
    }
}

TEST_F(DailyBonusTest, TodaysRewardIsDrawnOverTheWholeRange) {
    Load({0.5f, 0.3f, 0.2f});
    // The fixed seed makes the draws repeatable. The rarest row has probability 0.2, so 500 draws
    // that miss it would point to a range that is too short, not to bad luck.
    Platform::Random::Seed(20261222);
    std::set<int> drawn;
    for (int i = 0; i < 500; ++i) {
        const auto row = DailyBonus::GetTodayReward();
        ASSERT_NE(row, nullptr);
        drawn.insert(row->id);
    }
    EXPECT_EQ(drawn, (std::set<int>{1, 2, 3}));
    const auto row = ServerStatic::Get<DailyBonus>(2);
    EXPECT_EQ(row->rewardType(), RewardType::Coin);
    // Load wrote 10 * 2 for id 2.
    EXPECT_EQ(row->cnt, 20);
}

TEST_F(DailyBonusTest, AnEmptyTableDrawsNothingAndSaysSo) {
    // Nothing was loaded after SetUp cleared the tables; a caller gets null and has to check for
    // it.
    EXPECT_EQ(DailyBonus::GetTodayReward(), nullptr);
    EXPECT_EQ(ErrorsContaining("daily_bonus"), 1u);
}

class MessageRewardTest : public DataTest::DataLayerTest {};

struct RewardedCase {
    const char* stored;  // nullptr: AttendReward absent
    std::vector<int> claims;
    // Compared as exact text, so the key spelling, the order of the entries and the absence of
    // spaces all count.
    const char* expected;
};

// Claims keep the order of the set and do not sort it: with 3 and 9 stored, claiming 9 changes its
// flag in place, and the new id 1 goes to the end. A stored flag of 2 does not count as rewarded
// and is written back as 0.
TEST_F(MessageRewardTest, SetRewardedWritesTheWholeSetInItsOrder) {
    const RewardedCase cases[] = {
        {nullptr, {7}, R"([{"id":7,"isRewared":1}])"},
        {"[]", {7}, R"([{"id":7,"isRewared":1}])"},
        {"[]", {7, 7}, R"([{"id":7,"isRewared":1}])"},
        {"[]", {5, 3}, R"([{"id":5,"isRewared":1},{"id":3,"isRewared":1}])"},
        {R"([{"id":3,"isRewared":1},{"id":9,"isRewared":0}])", {9, 1},
         R"([{"id":3,"isRewared":1},{"id":9,"isRewared":1},{"id":1,"isRewared":1}])"},
        {R"([ {"id":3, "isRewared":2} ])", {4}, R"([{"id":3,"isRewared":0},{"id":4,"isRewared":1}])"},
        // a stored text listing a gift twice keeps its first entry and is never written back that way
        {R"([{"id":2,"isRewared":1},{"id":2,"isRewared":0}])", {6},
         R"([{"id":2,"isRewared":1},{"id":6,"isRewared":1}])"},
        // a damaged text starts an empty set
        {"{broken", {4}, R"([{"id":4,"isRewared":1}])"},
    };
    for (const auto& c : cases) {
        Platform::Prefs::DeleteAll();
        // The set stays in memory after its first use, so emptying the store alone would carry the
        // claims of one case into the next.
        MessageReward::ForgetRewardSet();
        if (c.stored) {
            WLUser::SetAttendReward(c.stored);
        }
        for (const int id : c.claims) {
            MessageReward::SetRewarded(id);
        }
        // Reads the stored text itself instead of the set in memory, which shows that the claims
        // were really saved.
        EXPECT_EQ(Platform::Prefs::GetString("Wordlace.AttendReward"), c.expected) << (c.stored ? c.stored : "absent");
    }
}

TEST_F(MessageRewardTest, TheSetIsReadFromTheProfileOnceAndKept) {
    WLUser::SetAttendReward(R"([{"id":3,"isRewared":1},{"id":5,"isRewared":0}])");
    auto& set = MessageReward::GetRewardSet();
    ASSERT_EQ(set.size(), 2u);
    EXPECT_TRUE(set.at(3));
    EXPECT_FALSE(set.at(5));
    WLUser::SetAttendReward("[]");  // the profile is read only on first use
    EXPECT_EQ(MessageReward::GetRewardSet().size(), 2u);
}

TEST_F(MessageRewardTest, RowsBindTheirColumns) {
    // The column time_min is given as a string and the others as numbers; both forms bind to an
    // integer.
    ServerStatic::Parse<MessageReward>(R"([{"id":4,"reward_type":2,"cnt":3,"time_min":"180"}])");
    const auto row = ServerStatic::Get<MessageReward>(4);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->rewardType(), RewardType::Hint);
    EXPECT_EQ(row->cnt, 3);
    EXPECT_EQ(row->time_min, 180);
}

} // namespace
