/*
 * Drives the table loader through a recording subclass and checks what is parsed, in which frame,
 * and how the caller is told. The fixture registers the loader with Awake, UseRoot points the
 * resources at one fixture folder, and StartLoad calls the static Load, which works on the
 * registered loader. Parsing happens inside that call, but the first callback waits for the next
 * frame, so the tests advance time with StepFrame and compare frame numbers.
 */
#include "data/database.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/keyed_settings.h"
#include "data/locale_text.h"
#include "data/reward_tables.h"
#include "data/server_static.h"
#include "data_test_support.h"
#include "platform/frame_clock.h"
#include "platform/frame_loop.h"
#include "platform/resources.h"

namespace {

using Server::Static::DailyBonus;
using Server::Static::GameSystems;
using Server::Static::Mission;
using Statics::ServerStatic;
using Statics::Systems;

// The game's loader, noting every table text it is handed.
class RecordingDatabase : public WLDatabase {
public:
    void ParseStatic(const std::string& key, const std::string& jsonString) override {
        // Noted before the text is passed on, so a table the game has no type for, such as
        // unknown_table, is listed as well.
        parsed.push_back(key);
        WLDatabase::ParseStatic(key, jsonString);
    }
    // Counts calls in place of the base version; Awake is expected to make exactly one.
    void Init() override { ++inits; }

    std::vector<std::string> parsed;
    int inits = 0;
};

class DatabaseTest : public DataTest::DataLayerTest {
protected:
    void SetUp() override {
        DataLayerTest::SetUp();
        Platform::FrameClock::UseFixedStep();
        // Makes loader_ the singleton. The data layer was cleared just before by the base SetUp,
        // so the loader starts with no tables.
        loader_.Awake();
    }
    void TearDown() override {
        // Resource roots and the frame clock outlive the fixture, so they are put back before the
        // base closes the store.
        Platform::Resources::SetRoots({});
        Platform::FrameClock::Reset();
        DataLayerTest::TearDown();
    }

    void UseRoot(const std::string& fixture) { Platform::Resources::SetRoots({DataTest::Fixture(fixture)}); }

    // Load, recording each callback with the frame it came in.
    void StartLoad() {
        // Reads frame when it is called, not when it is created, so a callback made inside Load is
        // told apart from one made in a later step.
        App::Database::Load([this](bool isSuccess) {
            calls.emplace_back(isSuccess, frame);
        });
    }
    void StepFrame() {
        // Raised before the frame runs, so a callback during the first step is recorded as frame
        // 1.
        ++frame;
        Platform::FrameLoop::RunFrame();
    }

    RecordingDatabase loader_;
    std::vector<std::pair<bool, int>> calls;
    int frame = 0;
};

TEST_F(DatabaseTest, AwakeRegistersTheLoaderAndCallsInit) {
    EXPECT_EQ(App::Database::singleton, &loader_);
    EXPECT_EQ(loader_.inits, 1);
}

TEST_F(DatabaseTest, LoadsTheVersionedResourcesInDocumentOrderAndCallsBackNextFrame) {
    UseRoot("loader");
    StartLoad();
    // Every listed table whose resource exists is parsed in the frame of the call.
    EXPECT_EQ(loader_.parsed, (std::vector<std::string>{"systems", "missions", "unknown_table", "game_systems", "locale"}));
    EXPECT_EQ(Systems::Get(Systems::ID::AD_REWARD), "from systems1");
    EXPECT_EQ(ServerStatic::Get<Mission>(1)->time, 90);  // missions3, not missions1
    EXPECT_EQ(ServerStatic::Get<GameSystems>(17)->value, "from game_systems0");  // 2.5 is not an integer: version 0
    EXPECT_TRUE(ServerStatic::GetKeys<DailyBonus>().empty());  // daily_bonus4 does not exist
    EXPECT_EQ(Statics::Locale::Get("LOADING")->ko, "로딩 중");
    // Six versions are kept although five tables were parsed: daily_bonus is listed but has no
    // resource.
    EXPECT_EQ(loader_.staticVersionSet.size(), 6u);
    // The tables can already be read at this point, yet initialized stays false until the next
    // frame, together with the callback.
    EXPECT_FALSE(ServerStatic::initialized);
    EXPECT_TRUE(calls.empty());

    StepFrame();
    EXPECT_TRUE(ServerStatic::initialized);
    EXPECT_EQ(calls, (std::vector<std::pair<bool, int>>{{true, 1}}));
    // The load routine is still alive in the frame of its callback and ends in the following one.
    // The second step shows that it does end and does not call back again.
    EXPECT_EQ(Platform::Scheduler::LiveRoutineCount(), 1u);
    StepFrame();
    EXPECT_EQ(Platform::Scheduler::LiveRoutineCount(), 0u);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(log_.Count(Platform::LogType::Error), 0u);
}

TEST_F(DatabaseTest, ASecondLoadAfterLoadingCallsBackAtOnceWithoutReloading) {
    UseRoot("loader");
    StartLoad();
    StepFrame();
    StepFrame();
    loader_.parsed.clear();
    StartLoad();
    // The second entry has frame 2, the number reached before the call, so its callback came
    // inside StartLoad without another step.
    EXPECT_EQ(calls, (std::vector<std::pair<bool, int>>{{true, 1}, {true, 2}}));
    EXPECT_TRUE(loader_.parsed.empty());
    App::Database::Load(nullptr);  // no callback is fine too
}

TEST_F(DatabaseTest, LoadDataNamesTheResourceByKeyAndVersion) {
    UseRoot("loader");
    std::string text = "untouched";
    EXPECT_FALSE(loader_.LoadData("missions", 4, text));
    EXPECT_EQ(text, "untouched");
    // Version 30 must not be met by missions3, whose name it begins with.
    EXPECT_FALSE(loader_.LoadData("missions", 30, text));
    ASSERT_TRUE(loader_.LoadData("missions", 3, text));
    EXPECT_NE(text.find("\"time\": 90"), std::string::npos);
    ASSERT_TRUE(loader_.LoadData("missions", 1, text));
    // The comma in the pattern keeps a longer number such as 10 from matching.
    EXPECT_NE(text.find("\"time\": 1,"), std::string::npos);
}

TEST_F(DatabaseTest, AMissingOrNonObjectVersionsDocumentLoadsNothingButStillFinishes) {
    for (const char* fixture : {"no_versions", "versions_array", "versions_broken"}) {
        // All three fixtures run in one test, so everything recorded is cleared for each. If
        // initialized stayed set, Load would call back at once and never look at the next
        // document.
        DataTest::ResetDataLayer();
        calls.clear();
        log_.lines.clear();
        loader_.parsed.clear();
        UseRoot(fixture);
        StartLoad();
        StepFrame();
        StepFrame();
        EXPECT_TRUE(loader_.parsed.empty()) << fixture;
        EXPECT_TRUE(ServerStatic::GetKeys<Systems>().empty()) << fixture;
        EXPECT_TRUE(ServerStatic::initialized) << fixture;
        EXPECT_EQ(calls.size(), 1u) << fixture;
        EXPECT_EQ(ErrorsContaining("text/statics/versions"), 1u) << fixture;
        // The error about the versions document is the only one; the tables that could not be
        // loaded add none.
        EXPECT_EQ(log_.Count(Platform::LogType::Error), 1u) << fixture;
    }
}

TEST_F(DatabaseTest, TheFrameworkLoaderParsesOnlyItsOwnTables) {
    // Never registered and given its texts directly, so no resources or frames are involved. The
    // rows still land in the shared registry, whichever object parsed them.
    App::Database framework;
    framework.ParseStatic("systems", R"([{"id":1,"key":"INIT_CASH","value":"5"}])");
    framework.ParseStatic("missions", R"([{"id":1,"time":90}])");
    framework.ParseStatic("locale", R"([{"id":1,"key":"OK","en":"OK"}])");
    EXPECT_EQ(ServerStatic::GetKeys<Systems>().size(), 1u);
    // The base loader passes over missions without binding it; the game's tables need WLDatabase,
    // as the calls on game show.
    EXPECT_TRUE(ServerStatic::GetKeys<Mission>().empty());
    EXPECT_EQ(ServerStatic::GetKeys<Statics::Locale>().size(), 1u);
    WLDatabase game;
    game.ParseStatic("daily_bonus", R"([{"id":1,"probability":1}])");
    game.ParseStatic("message_reward", R"([{"id":2,"cnt":3}])");
    EXPECT_EQ(ServerStatic::GetKeys<DailyBonus>().size(), 1u);
    EXPECT_EQ(ServerStatic::GetKeys<Server::Static::MessageReward>().size(), 1u);
    // Awake was never called on these two: the registered loader is unchanged.
    EXPECT_EQ(App::Database::singleton, &loader_);
}

} // namespace
