// AdManager: the advertising service as the app uses it. One banner, one
// interstitial per ad unit id, and the record of which unit of each kind is
// requested or on screen (a recorded unit blocks a second request). Every
// operation is static and acts on the manager Init creates. Main thread only.
//
// The rewarded video: one shared handle, loaded by RequestRewardBasedVideo and
// shown by ShowRewardBasedVideo, whose routine waits for the outcome
// (rewarded or closed) with a second's grace and answers its caller once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/advertising.h"
#include "platform/routine.h"

namespace App {

class AdManager : public Platform::RoutineOwner {
public:
    enum class ViewType { BannerView = 0, InterstitialAd = 1, NativeExpressAdView = 2, RewardBasedVideoAd = 3 };
    enum class RewardStatus { None = 0, Rewarded = 1, Closed = 2 };
    using CALLBACK_VOID = std::function<void()>;
    using CALLBACK_BOOLEAN = std::function<void(bool result)>;

    static inline AdManager* singleton = nullptr;
    // The service reported a loaded rewarded video since the last request.
    static inline bool IsLoadedRewardBasedVideo = false;

    // Creates the manager on the first call and keeps the targeting of every request.
    static void Init(const std::string& testDevice, Platform::AdGender gender, const Platform::DateTime& birthday,
                     const std::string& keyword);
    // Forgets the manager and everything it holds (tests).
    static void Reset();

    static Platform::AdRequest CreateAdRequest();
    static void RequestBanner(const std::string& adUnitId, Platform::AdPosition position);
    static void CloseBanner();
    static bool IsLoadedInterstitial(const std::string& adsId);
    static void RequestInterstitial(const std::string& adUnitId);
    static void ShowInterstitial(const std::string& adUnitId, CALLBACK_VOID callback);
    static void CloseInterstitial();

    // Loads a rewarded video for the unit; ignored without network, without a
    // manager, or while a request or a show is recorded.
    static void RequestRewardBasedVideo(const std::string& adUnitId);
    static void CancelRewardBasedVideo();
    // Shows the loaded video and answers callback once with whether it was
    // watched to its reward; false at once when no video is loaded.
    static void ShowRewardBasedVideo(CALLBACK_BOOLEAN callback);
    Platform::Routine Co_WaitRewardResponse(CALLBACK_BOOLEAN callback);
    static RewardStatus rewardStatus() { return singleton ? singleton->_rewardStatus : RewardStatus::None; }

    // The overlay's words in the current language.
    static Platform::AdTexts CurrentTexts();
    // After a language change: the banner and the interstitials waiting to be
    // shown hold creatives picked in the language of their load; each is
    // loaded again (nothing when the language is still the one of the loads).
    static void ReloadForLanguage();

    // The unit recorded for a kind ("" when none).
    static std::string RecordedUnit(ViewType type);

private:
    std::string _testDevice;
    Platform::AdGender _gender = Platform::AdGender::Unknown;
    Platform::DateTime _birthday;
    std::string _keyword;
    RewardStatus _rewardStatus = RewardStatus::None;
    Platform::AdPosition _bannerPosition = Platform::AdPosition::Bottom;
    std::string _language; // of the last load
    Platform::RewardedVideo* rewardBasedVideo = nullptr;
    std::unique_ptr<Platform::BannerAd> bannerView;
    std::map<std::string, std::unique_ptr<Platform::InterstitialAd>> interstitialSet;
    std::map<std::string, CALLBACK_VOID> adUnitIdCallbackSet;
    std::map<ViewType, std::string> adUnitIdSet{{ViewType::BannerView, ""},
                                                {ViewType::InterstitialAd, ""},
                                                {ViewType::NativeExpressAdView, ""},
                                                {ViewType::RewardBasedVideoAd, ""}};
};

} // namespace App
