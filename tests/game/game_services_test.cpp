// The game services stay inert on the desktop: the buttons of the title
// start no sign-in and open no screen, they only say so in the log.
#include <gtest/gtest.h>

#include "app/wordlace.h"
#include "data/keyed_settings.h"
#include "game/app_test_support.h"
#include "platform/activity_log.h"
#include "platform/share.h"

namespace AppTest {
namespace {

using App::AppCommon;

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
        Platform::GameServices::SetCurrent(nullptr);
        AppFixture::TearDown();
    }
};

TEST_F(GameServicesTest, ANotSignedInPlayerIsSentToASignInThatNeverStarts) {
    AppCommon::Social_ShowLeaderboardUI();
    AppCommon::Social_ShowAchivementsUI();
    EXPECT_EQ(LinesContaining("Social_Login: no game-services sign-in"), 2u);
    EXPECT_TRUE(Platform::ActivityLog::TakeOpened().empty());

    SignedIn signedIn;
    Platform::GameServices::SetCurrent(&signedIn);
    AppCommon::Social_ShowLeaderboardUI();
    EXPECT_EQ(LinesContaining("Social_Login"), 2u) << "a signed-in player sees nothing either";
}

TEST_F(GameServicesTest, SocialLoginIsEnabledByTheRemoteValueOne) {
    using Statics::RemoteConfig;
    RemoteConfig::Get(RemoteConfig::ID::ENABLE_GOOGLE_PLAY); // the index, as the tables gave it
    for (const auto& [value, enabled] : {std::pair{"1", true}, {"0", false}, {"true", false}, {"", false}}) {
        RemoteConfig::key_by_id[RemoteConfig::ID::ENABLE_GOOGLE_PLAY] = value;
        EXPECT_EQ(AppCommon::IsEnabledSocialLogin(), enabled) << value;
    }
}

} // namespace
} // namespace AppTest
