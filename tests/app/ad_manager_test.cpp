// The rewarded half of the advert bookkeeping over a scripted service: the
// request record, the outcome with its grace second, and the two ways a show
// must still answer its caller.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/ad_manager.h"
#include "app/app_common.h"
#include "platform/frame_clock.h"
#include "platform/frame_loop.h"
#include "platform/main_thread_queue.h"

namespace {

using App::AdManager;
using ViewType = AdManager::ViewType;

// Counts calls and sends no notification by itself. The tests fire onLoaded, onFailedToLoad,
// onRewarded and onClosed by hand, which lets them choose the order and the frame of each.
struct ScriptedVideo : Platform::RewardedVideo {
    int loads = 0;
    int shows = 0;
    bool loaded = false;
    void Load(const Platform::AdRequest&, const std::string&) override { ++loads; }
    bool IsLoaded() const override { return loaded; }
    void Show() override {
        ++shows;
        // A show uses the video up, so showing again takes another load.
        loaded = false;
    }
};

struct ScriptedAds : Platform::Advertising {
    ScriptedVideo video;
    bool reachable = true;
    std::unique_ptr<Platform::BannerAd> CreateBanner(const std::string&, Platform::AdPosition) override {
        return nullptr;
    }
    std::unique_ptr<Platform::InterstitialAd> CreateInterstitial(const std::string&) override { return nullptr; }
    Platform::RewardedVideo& Rewarded() override { return video; }
    bool NetworkReachable() const override { return reachable; }
};

// Runs the manager against ScriptedAds with a fixed frame step, so that waiting times can be
// counted in frames instead of real time.
class AdManagerRewardTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::FrameClock::Reset();
        Platform::FrameClock::UseFixedStep();
        // The service is made current before Init, and TearDown resets the manager before
        // withdrawing it.
        Platform::Advertising::SetCurrent(&ads);
        AdManager::Init("TESTDEVICE", Platform::AdGender::Unknown, Platform::DateTime{1985, 1, 1, 0, 0, 0}, "game");
    }
    void TearDown() override {
        AdManager::Reset();
        Platform::Advertising::SetCurrent(nullptr);
    }
    // The cases below take 30 frames as half a second, which makes the grace second 60 frames.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Platform::FrameLoop::RunFrame();
    }
    void LoadVideo() {
        AdManager::RequestRewardBasedVideo("house.rewarded");
        // Set before onLoaded is fired, so that the service already answers true when the manager
        // hears of the load.
        ads.video.loaded = true;
        ads.video.onLoaded();
    }

    ScriptedAds ads;
    std::vector<bool> answers;
    // Collects answers in a list, so that a missing answer and a repeated one both fail the
    // comparison. The callback holds this and must not be called once the fixture is gone.
    AdManager::CALLBACK_BOOLEAN Record() {
        return [this](bool result) { answers.push_back(result); };
    }
};

TEST_F(AdManagerRewardTest, ARequestIsRecordedUntilItsLoadFailsAndASecondOneIsIgnoredMeanwhile) {
    AdManager::RequestRewardBasedVideo("house.rewarded");
    AdManager::RequestRewardBasedVideo("house.rewarded");
    EXPECT_EQ(ads.video.loads, 1);
    EXPECT_EQ(AdManager::RecordedUnit(ViewType::RewardBasedVideoAd), "house.rewarded");

    ads.video.onFailedToLoad();
    EXPECT_EQ(AdManager::RecordedUnit(ViewType::RewardBasedVideoAd), "");
    AdManager::RequestRewardBasedVideo("house.rewarded");
    EXPECT_EQ(ads.video.loads, 2) << "a failed load must not block the next request";
    EXPECT_FALSE(AdManager::IsLoadedRewardBasedVideo);
}

TEST_F(AdManagerRewardTest, WithoutNetworkNothingIsRequested) {
    ads.reachable = false;
    AdManager::RequestRewardBasedVideo("house.rewarded");
    EXPECT_EQ(ads.video.loads, 0);
    // The unit must stay unrecorded too: a recorded one would make the manager ignore the next
    // request, as the test above shows.
    EXPECT_EQ(AdManager::RecordedUnit(ViewType::RewardBasedVideoAd), "");
}

TEST_F(AdManagerRewardTest, AShowWithoutALoadedVideoAnswersFalseAtOnceAndEndsTheRequest) {
    LoadVideo();
    ads.video.loaded = false;  // a second show without a new request
    AdManager::ShowRewardBasedVideo(Record());
    // No frame has run since the show, which proves that the answer came inside the call.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(ads.video.shows, 0);
    EXPECT_EQ(AdManager::RecordedUnit(ViewType::RewardBasedVideoAd), "");
}

// The outcome: which notifications arrive, and when (frames after the close).
struct Outcome {
    const char* name;
    bool rewardedBeforeClose;
    // Empty when no reward arrives after the close.
    std::optional<int> rewardedFramesAfterClose;
    bool expected;
};

TEST_F(AdManagerRewardTest, TheCallerHearsTheOutcomeOnceAfterTheGraceSecond) {
    // With a grace of 60 frames, a reward at frame 30 still turns the answer to true, while one at
    // frame 70 comes after false has been given.
    const Outcome cases[] = {
        {"rewarded then closed", true, std::nullopt, true},
        {"closed, rewarded half a second later", false, 30, true},
        {"closed alone", false, std::nullopt, false},
        {"closed, rewarded after the grace second", false, 70, false},
    };
    for (const Outcome& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        LoadVideo();
        AdManager::ShowRewardBasedVideo(Record());
        Frames(1);
        ASSERT_EQ(ads.video.shows, 1);
        // Back to 0 so that the next case can again expect exactly one show.
        ads.video.shows = 0;
        Frames(10);
        EXPECT_TRUE(answers.empty()) << "no answer while the video is on screen";
        if (c.rewardedBeforeClose) ads.video.onRewarded();
        ads.video.onClosed();
        // Ninety frames go past both the grace second and the late reward at frame 70, so a second
        // answer would end up in the list and fail the comparison.
        for (int f = 1; f <= 90; ++f) {
            Frames(1);
            // Fired after frame f has run, so the manager can notice it in frame f + 1 at the
            // earliest if it looks once a frame.
            if (c.rewardedFramesAfterClose && f == *c.rewardedFramesAfterClose) ads.video.onRewarded();
        }
        EXPECT_EQ(answers, std::vector<bool>{c.expected});
        EXPECT_EQ(AdManager::RecordedUnit(ViewType::RewardBasedVideoAd), "") << "a new request may start";
    }
}

} // namespace
