// The game services' framework calls: no sign-in of a phone's game service
// starts (it only says so in the log), and clears and achievements go to the
// game-services provider.
#include <gtest/gtest.h>

#include "app/wordlace.h"
#include "data/keyed_settings.h"
#include "game/app_test_support.h"
#include "platform/activity_log.h"
#include "platform/share.h"

#include <string>
#include <vector>

namespace AppTest {
namespace {

using App::AppCommon;

// Checks what the game hands to the current game-services provider, on a stage that SetUp has
// already started. A test installs a local provider with SetCurrent, calls the game's social
// methods and compares the log or the recorded calls. SignedIn changes only the sign-in answer,
// and Recording builds on it to note what arrives.
struct SignedIn : Platform::GameServices {
    bool IsSignedIn() const override { return true; }
};

class GameServicesTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Start();
    }
    void TearDown() override {
        // The test's local provider is already destroyed at this point, so its pointer has to go
        // before the base teardown, which may still run queued game code.
        Platform::GameServices::SetCurrent(nullptr);
        AppFixture::TearDown();
    }
};

TEST_F(GameServicesTest, ANotSignedInPlayerIsSentToASignInThatNeverStarts) {
    AppCommon::Social_ShowLeaderboardUI();
    AppCommon::Social_ShowAchivementsUI();
    // One line for each of the two calls above. The count is a running total, so the same 2
    // further down proves that the signed-in call added none.
    EXPECT_EQ(LinesContaining("Social_Login: no game-services sign-in"), 2u);
    EXPECT_TRUE(Platform::ActivityLog::TakeOpened().empty());

    SignedIn signedIn;
    Platform::GameServices::SetCurrent(&signedIn);
    AppCommon::Social_ShowLeaderboardUI();
    EXPECT_EQ(LinesContaining("Social_Login"), 2u) << "a signed-in player sees nothing either";
}

// Keeps what reaches it.
struct Recording : SignedIn {
    std::vector<std::string> calls;
    // The callback is dropped, so this clear stays unanswered and a second one in the same test
    // would wait behind it.
    void PostClear(const std::string& stage, long long seconds, ClearCallback) override {
        calls.push_back("clear " + stage + " " + std::to_string(seconds));
    }
    void AdvanceAchievement(const std::string& id, int steps, bool unlock, DoneCallback) override {
        calls.push_back("achievement " + id + " " + std::to_string(steps) + (unlock ? " unlock" : ""));
    }
};

TEST_F(GameServicesTest, ClearsAndAchievementsReachTheProvider) {
    using App::Wordlace;
    Recording recording;
    Platform::GameServices::SetCurrent(&recording);
    AppCommon::Social_PostLeaderboard("7x7_3", 95);
    Wordlace::Social_IncreasAchievements(Wordlace::AchievementID::Challenger, 2);
    Wordlace::Social_IncreasAchievements(Wordlace::AchievementID::Nice_Combo, 0);  // nothing to add
    Wordlace::Social_DoAchievements(Wordlace::AchievementID::Login);
    Wordlace::Social_DoAchievements(Wordlace::AchievementID::Cake_Collection_10);
    Wordlace::Social_DoAchievements(static_cast<Wordlace::AchievementID>(99));  // no such achievement
    // Comparing the whole list checks the order too, and shows that of six calls the one with 0
    // steps and the one with id 99 left no entry.
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"clear 7x7_3 95", "achievement Challenger 2",
                                                         "achievement Login 0 unlock",
                                                         "achievement Cake_Collection_10 0 unlock"}));
}

TEST_F(GameServicesTest, SocialLoginIsEnabledByTheRemoteValueOne) {
    using Statics::RemoteConfig;
    RemoteConfig::Get(RemoteConfig::ID::ENABLE_GOOGLE_PLAY); // the index, as the tables gave it
    // Only the exact text "1" enables the login; "true" does not. The spelled-out type of the
    // first pair fixes the type of the whole list.
    for (const auto& [value, enabled] : {std::pair{"1", true}, {"0", false}, {"true", false}, {"", false}}) {
        RemoteConfig::key_by_id[RemoteConfig::ID::ENABLE_GOOGLE_PLAY] = value;
        EXPECT_EQ(AppCommon::IsEnabledSocialLogin(), enabled) << value;
    }
}

} // namespace
} // namespace AppTest
