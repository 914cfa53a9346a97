/*
 * Puts adverts on screen at set moments in the game and leaves loading and display to AdManager.
 * Interstitials are requested at start-up; a show call starts a routine that looks once per frame
 * until its advert is loaded or the wait runs out. The no-adverts setting blocks the banner and
 * the clear, retry and pause adverts, but not rewarded videos. _prvAdsTime spaces the pause
 * adverts, and skipPauseAd is raised around adverts and trips out of the app.
 */
#include "app/app_common.h"

#include "app/ad_manager.h"
#include "app/app_common_detail.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "platform/advertising.h"
#include "platform/frame_clock.h"
#include "platform/logger.h"
#include "platform/settings.h"

namespace App {

using Statics::Systems;
using VornUtil::ExtensionMethod;

namespace {

constexpr float kPauseAdSpacingSeconds = 30;
constexpr float kInterstitialWaitSeconds = 10;
constexpr float kRewardedWaitSeconds = 20;

} // namespace

// --- adverts ---

void AppCommon::InitAdManager() {
    AdManager::Init(Platform::Settings::GetOr("ad_test_device", ""), Platform::AdGender::Unknown,
                    Platform::DateTime{1985, 1, 1, 0, 0, 0}, "game");
    // Following an advert's link leaves the app: no pause advert on the way back.
    Platform::Advertising& ads = Platform::Advertising::Current();
    // Both listeners look the instance up when they run instead of capturing it, so an event that
    // arrives with no instance does nothing.
    ads.onLeftApp = [] {
        if (AppCommon* app = instance()) app->skipPauseAd = true;
    };
    ads.onReturnedToApp = [] {
        if (AppCommon* app = instance()) app->skipPauseAd = false;
    };
    PrepareInterstitial();
}

void AppCommon::PrepareInterstitial() {
    AdManager::RequestInterstitial(Systems::Get(Systems::ID::AD_ID_PAUSE_AOS));
    AdManager::RequestInterstitial(Systems::Get(Systems::ID::AD_ID_STAGE_CLEAR_AOS));
    AdManager::RequestInterstitial(Systems::Get(Systems::ID::AD_ID_RETRY_AOS));
}

void AppCommon::ShowAdBanner() {
    if (IsNoADS()) return;
    AdManager::RequestBanner(Systems::Get(Systems::ID::AD_ID_BANNER_AOS), Platform::AdPosition::Bottom);
}

void AppCommon::HideAdBanner() { AdManager::CloseBanner(); }

void AppCommon::ShowAd_OnGameClear() {
    if (IsNoADS()) return;
    Debug::Log("[[__ShowAd_OnGameClear__]]");
    ShowInterstitial(Systems::Get(Systems::ID::AD_ID_STAGE_CLEAR_AOS));
}

void AppCommon::ShowAd_OnGameRetry() {
    if (IsNoADS()) return;
    Debug::Log("[[__ShowAd_OnGameRetry__]]");
    ShowInterstitial(Systems::Get(Systems::ID::AD_ID_RETRY_AOS));
}

void AppCommon::ShowAd_OnPauseScreen() {
    if (IsNoADS()) return;
    // _prvAdsTime is set after an interstitial of any kind, so a clear or retry advert also holds
    // back the next pause advert. With the last stamp at 100 s, a pause at 125 s shows nothing (25
    // < 30) and one at 130 s may show.
    if (detail::RealNow() - _prvAdsTime < kPauseAdSpacingSeconds) return;
    Debug::Log("[[__ShowAd_OnPauseScreen__]]");
    ShowInterstitial(Systems::Get(Systems::ID::AD_ID_PAUSE_AOS));
}

void AppCommon::ShowInterstitial(const std::string& adsId) {
    if (ExtensionMethod::IsNullOrEmpty(adsId)) return;
    // A new request replaces a wait still in progress, so that two waits do not run side by side.
    StopRoutine(interstitialRoutine_);
    interstitialRoutine_ = StartRoutine(Co_ShowInterstitial(adsId));
}

// The id is taken by value: the coroutine outlives the call, and a reference could dangle after
// the first co_await.
Platform::Routine AppCommon::Co_ShowInterstitial(std::string adsId) {
    skipPauseAd = true;
    float timer = kInterstitialWaitSeconds;
    while (true) {
        // Loaded is tested before the clock, so a ready advert shows without waiting a frame.
        if (AdManager::IsLoadedInterstitial(adsId)) {
            AdManager::ShowInterstitial(adsId, [this] {
                skipPauseAd = false;
                SetAdsTimeForPause();
            });
            co_return;
        }
        timer -= Platform::Time::deltaTime();
        if (timer < 0) {
            HideLoading();
            co_return;
        }
        co_await Platform::NextFrame{};
    }
}

void AppCommon::RequestRewardAd() { AdManager::RequestRewardBasedVideo(Systems::Get(Systems::ID::AD_ID_REWARD_AOS)); }

void AppCommon::ShowRewardBasedVideo(CALLBACK_BOOLEAN callback) {
    StopRoutine(rewardRoutine_);
    rewardRoutine_ = StartRoutine(Co_RewardBasedVideo(std::move(callback)));
}

Platform::Routine AppCommon::Co_RewardBasedVideo(CALLBACK_BOOLEAN callback) {
    ShowLoading();
    float timer = kRewardedWaitSeconds;
    while (true) {
        if (AdManager::IsLoadedRewardBasedVideo) {
            // The loading cover goes first and one frame passes, so the video does not start in
            // the same frame the cover is removed.
            HideLoading();
            co_await Platform::NextFrame{};
            AdManager::ShowRewardBasedVideo(std::move(callback));
            co_return;
        }
        timer -= Platform::Time::deltaTime();
        if (timer < 0) {
            // On timeout the request is cancelled before the caller hears false.
            AdManager::CancelRewardBasedVideo();
            HideLoading();
            if (callback) callback(false);
            co_return;
        }
        co_await Platform::NextFrame{};
    }
}

void AppCommon::SetAdsTimeForPause() { _prvAdsTime = detail::RealNow(); }

} // namespace App
