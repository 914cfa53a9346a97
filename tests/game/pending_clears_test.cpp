// Clears on their way to the boards: kept in the store while the service is
// not there, posted once each when it is back (after a restart too), a final
// refusal dropped, and a damaged store entry read as nothing waiting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pending_clears.h"
#include "game/app_test_support.h"
#include "platform/game_services.h"
#include "platform/kv_store.h"

namespace AppTest {
namespace {

using App::PendingClears;
using Platform::ClearAnswer;

// Answers every post with `answer`, at once or when the test says.
struct ScriptedBoards : Platform::GameServices {
    bool signedIn = true;
    ClearAnswer answer = ClearAnswer::Taken;
    bool hold = false;
    std::vector<std::string> posted;
    std::vector<ClearCallback> held;

    bool IsSignedIn() const override { return signedIn; }
    void PostClear(const std::string& stage, long long seconds, ClearCallback done) override {
        posted.push_back(stage + " " + std::to_string(seconds));
        if (hold) {
            held.push_back(std::move(done));
            return;
        }
        done(answer);
    }
};

class PendingClearsTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Start();
        Platform::GameServices::SetCurrent(&boards_);
    }
    void TearDown() override {
        Platform::GameServices::SetCurrent(nullptr);
        AppFixture::TearDown();
    }
    // The process ends and starts again on the same store.
    void Restart() {
        PendingClears::ResetForTests();
        Platform::Prefs::Close();
        ASSERT_TRUE(Platform::Prefs::Open(dir_.File("prefs.sqlite")));
    }
    static std::vector<std::string> Waiting() {
        std::vector<std::string> out;
        for (const auto& clear : PendingClears::Waiting()) out.push_back(clear.stage + " " + std::to_string(clear.seconds));
        return out;
    }

    ScriptedBoards boards_;
};

TEST_F(PendingClearsTest, ClearsMadeOfflineSurviveARestartAndArePostedOnceEachWhenTheServiceIsBack) {
    // No sign-in: nothing is tried, both wait (a stage once).
    boards_.signedIn = false;
    App::AppCommon::Social_PostLeaderboard("5x5_1", 40);
    App::AppCommon::Social_PostLeaderboard("7x7_1", 95);
    App::AppCommon::Social_PostLeaderboard("5x5_1", 30);
    EXPECT_TRUE(boards_.posted.empty());
    EXPECT_EQ(Waiting(), (std::vector<std::string>{"5x5_1 40", "7x7_1 95"}));

    // Signed in but the service is down: one try, then a minute's wait.
    boards_.signedIn = true;
    boards_.answer = ClearAnswer::Offline;
    PendingClears::Flush();
    EXPECT_EQ(boards_.posted, std::vector<std::string>{"5x5_1 40"});
    Frames(60);
    EXPECT_EQ(boards_.posted.size(), 1u);

    Restart();
    EXPECT_EQ(Waiting(), (std::vector<std::string>{"5x5_1 40", "7x7_1 95"}));
    boards_.posted.clear();
    boards_.answer = ClearAnswer::Taken;
    PendingClears::Flush();  // the sign-in of the new run
    EXPECT_EQ(boards_.posted, (std::vector<std::string>{"5x5_1 40", "7x7_1 95"}));
    EXPECT_TRUE(Waiting().empty());
    EXPECT_FALSE(Platform::Prefs::HasKey(PendingClears::kPrefKey));
    PendingClears::Flush();
    EXPECT_EQ(boards_.posted.size(), 2u) << "nothing is posted twice";
}

TEST_F(PendingClearsTest, OnePostAtATimeARetryAMinuteLaterAndARefusalDoesNotHoldUpTheRest) {
    boards_.hold = true;
    App::AppCommon::Social_PostLeaderboard("5x5_2", 50);
    App::AppCommon::Social_PostLeaderboard("9x9_2", 300);  // waits behind the post on its way
    PendingClears::Flush();
    ASSERT_EQ(boards_.posted, std::vector<std::string>{"5x5_2 50"});

    // The answer: no service. A minute on, the same clear is tried again.
    boards_.held[0](ClearAnswer::Offline);
    Frames(30 * 60);
    EXPECT_EQ(boards_.posted.size(), 1u);
    Frames(31 * 60);
    ASSERT_EQ(boards_.posted, (std::vector<std::string>{"5x5_2 50", "5x5_2 50"}));

    // Refused for good: dropped with an error, and the next one goes.
    boards_.held[1](ClearAnswer::Refused);
    EXPECT_EQ(LinesContaining("the board refused 5x5_2"), 1u);
    ASSERT_EQ(boards_.posted.back(), "9x9_2 300");
    EXPECT_EQ(Waiting(), std::vector<std::string>{"9x9_2 300"});
    boards_.held[2](ClearAnswer::Taken);
    EXPECT_TRUE(Waiting().empty());
}

TEST_F(PendingClearsTest, ADamagedStoreEntryIsLoggedAndReadAsNothingWaiting) {
    boards_.signedIn = false;
    for (const char* stored : {"not json", "{\"stage\":\"5x5_1\"}", "[{\"seconds\":5}, 7]"}) {
        Platform::Prefs::SetString(PendingClears::kPrefKey, stored);
        EXPECT_TRUE(Waiting().empty()) << stored;
    }
    EXPECT_GE(LinesContaining("PendingClears:"), 3u);
    // A damaged list gives way to the next clear.
    App::AppCommon::Social_PostLeaderboard("5x5_3", 20);
    EXPECT_EQ(Waiting(), std::vector<std::string>{"5x5_3 20"});
}

} // namespace
} // namespace AppTest
