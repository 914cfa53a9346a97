// AdManager: the advertising service as the app uses it. One banner, one
// interstitial per ad unit id, and the record of which unit of each kind is
// requested or on screen (a recorded unit blocks a second request). Every
// operation is static and acts on the manager Init creates. Main thread only.
//
// So far: targeting, the banner and the interstitials; the rewarded video
// joins it with the advert flows.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/advertising.h"

namespace App {

class AdManager {
public:
    enum class ViewType { BannerView = 0, InterstitialAd = 1, NativeExpressAdView = 2, RewardBasedVideoAd = 3 };
    using CALLBACK_VOID = std::function<void()>;

    static inline AdManager* singleton = nullptr;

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

    // The unit recorded for a kind ("" when none).
    static std::string RecordedUnit(ViewType type);

private:
    std::string _testDevice;
    Platform::AdGender _gender = Platform::AdGender::Unknown;
    Platform::DateTime _birthday;
    std::string _keyword;
    std::unique_ptr<Platform::BannerAd> bannerView;
    std::map<std::string, std::unique_ptr<Platform::InterstitialAd>> interstitialSet;
    std::map<std::string, CALLBACK_VOID> adUnitIdCallbackSet;
    std::map<ViewType, std::string> adUnitIdSet{{ViewType::BannerView, ""},
                                                {ViewType::InterstitialAd, ""},
                                                {ViewType::NativeExpressAdView, ""},
                                                {ViewType::RewardBasedVideoAd, ""}};
};

} // namespace App
