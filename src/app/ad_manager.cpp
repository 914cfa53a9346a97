/*
 * Requests, shows and closes adverts through Platform::Advertising::Current(), with adUnitIdSet as
 * the gate: a unit id is written before its banner or rewarded video loads, or before its
 * interstitial shows, and must be cleared before the next of that kind. The handlers put on the
 * adverts capture nothing, and those that touch the manager look singleton up again when they run.
 * Closing a banner or interstitial from the platform's side leads back into a new request for the
 * same unit. Rewarded video handlers only record an outcome, which Co_WaitRewardResponse polls
 * each frame.
 */
#include "app/ad_manager.h"

#include <algorithm>
#include <cctype>

#include "app/app_common.h"
#include "data/app_facts.h"
#include "data/extension_method.h"
#include "platform/logger.h"
#include "ui/sound_manager.h"

namespace App {
namespace {
// Holds ownership, while singleton is only a raw pointer to the same object, so Init and Reset
// must change the two together.
std::unique_ptr<AdManager>& Owned() {
    static std::unique_ptr<AdManager> manager;
    return manager;
}
} // namespace

// A later call replaces the targeting alone: adverts and records stay, and the new values count
// from the next CreateAdRequest.
void AdManager::Init(const std::string& testDevice, Platform::AdGender gender, const Platform::DateTime& birthday,
                     const std::string& keyword) {
    if (!singleton) {
        Owned() = std::make_unique<AdManager>();
        singleton = Owned().get();
    }
    singleton->_testDevice = testDevice;
    singleton->_gender = gender;
    singleton->_birthday = birthday;
    singleton->_keyword = keyword;
}

void AdManager::Reset() {
    IsLoadedRewardBasedVideo = false;
    if (singleton && singleton->rewardBasedVideo) {
        Platform::RewardedVideo& video = *singleton->rewardBasedVideo;
        // The manager does not own this handle, so its handlers would outlive the manager.
        // onLoaded has no singleton check and would still raise the static flag.
        video.onRewarded = video.onClosed = video.onFailedToLoad = video.onLoaded = nullptr;
    }
    // Cleared before the object is destroyed, so a close handler running during the destruction
    // finds null and returns.
    singleton = nullptr;
    Owned().reset();
}

Platform::AdTexts AdManager::CurrentTexts() {
    using VornUtil::ExtensionMethod;
    Platform::AdTexts texts;
    // The enum value is the index, so kLanguageNames must keep the order of the language enum.
    std::string language(kLanguageNames[static_cast<size_t>(AppFacts::Language())]);
    std::transform(language.begin(), language.end(), language.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    texts.language = language;
    texts.close = ExtensionMethod::Locale("AD_CLOSE");
    texts.advert = ExtensionMethod::Locale("AD_MARK");
    texts.rewardIn = ExtensionMethod::Locale("AD_REWARD_IN");
    texts.rewardReady = ExtensionMethod::Locale("AD_REWARD_READY");
    return texts;
}

// Has side effects: it hands the current texts to the platform and records their language, which
// ReloadForLanguage later compares. Without a manager the request carries no targeting.
Platform::AdRequest AdManager::CreateAdRequest() {
    // Every load picks its creative in the language of the moment.
    const Platform::AdTexts texts = CurrentTexts();
    Platform::Advertising::Current().SetTexts(texts);
    Platform::AdRequest request;
    if (singleton) {
        singleton->_language = texts.language;
        request.testDevice = singleton->_testDevice;
        request.keyword = singleton->_keyword;
        request.gender = singleton->_gender;
        request.birthday = singleton->_birthday;
    }
    request.childDirected = false;
    request.extras = {{"color_bg", "9B30FF"}, {"npa", "1"}};
    return request;
}

std::string AdManager::RecordedUnit(ViewType type) {
    if (!singleton) return {};
    return singleton->adUnitIdSet[type];
}

void AdManager::RequestBanner(const std::string& adUnitId, Platform::AdPosition position) {
    if (!singleton || !singleton->adUnitIdSet[ViewType::BannerView].empty()) return;
    singleton->adUnitIdSet[ViewType::BannerView] = adUnitId;
    singleton->_bannerPosition = position;
    singleton->bannerView = Platform::Advertising::Current().CreateBanner(adUnitId, position);
    if (!singleton->bannerView) return;
    // Back from the advert's page: the banner returns at the bottom edge.
    singleton->bannerView->onClosed = [] {
        if (!singleton) return;
        // Copied because CloseBanner empties the record. That clearing is also what lets
        // RequestBanner past its guard.
        const std::string unit = singleton->adUnitIdSet[ViewType::BannerView];
        CloseBanner();
        RequestBanner(unit, Platform::AdPosition::Bottom);
    };
    singleton->bannerView->Load(CreateAdRequest());
}

void AdManager::ReloadForLanguage() {
    // Compared once, before any reload, because the first CreateAdRequest below already updates
    // _language.
    if (!singleton || CurrentTexts().language == singleton->_language) return;
    if (const std::string unit = singleton->adUnitIdSet[ViewType::BannerView]; !unit.empty()) {
        const Platform::AdPosition position = singleton->_bannerPosition;
        CloseBanner();
        RequestBanner(unit, position);
    }
    const std::string shown = singleton->adUnitIdSet[ViewType::InterstitialAd];
    for (auto& [unit, ad] : singleton->interstitialSet) {
        // The interstitial on screen is left alone; its close handler loads it again, in the
        // language of that moment. With none on screen, shown is empty and every created
        // interstitial reloads.
        if (ad && unit != shown) ad->Load(CreateAdRequest());
    }
}

void AdManager::CloseBanner() {
    if (!singleton) return;
    if (singleton->bannerView) {
        singleton->bannerView->Hide();
        singleton->bannerView->Destroy();
        singleton->bannerView.reset();
    }
    // Cleared even when there is no view, so a unit whose banner could not be created stops
    // blocking too.
    singleton->adUnitIdSet[ViewType::BannerView].clear();
}

bool AdManager::IsLoadedInterstitial(const std::string& adsId) {
    if (!singleton) return false;
    // find rather than operator[], so asking about an unknown unit adds no entry.
    const auto it = singleton->interstitialSet.find(adsId);
    return it != singleton->interstitialSet.end() && it->second && it->second->IsLoaded();
}

void AdManager::RequestInterstitial(const std::string& adUnitId) {
    if (VornUtil::ExtensionMethod::IsNullOrEmpty(adUnitId) || !singleton) return;
    // One object per unit, reused by later loads, so its handler is set once. A failed creation
    // leaves a null entry, which the next request tries to fill.
    auto& ad = singleton->interstitialSet[adUnitId];
    if (!ad) {
        ad = Platform::Advertising::Current().CreateInterstitial(adUnitId);
        if (!ad) return;
        ad->onClosed = [] {
            if (!singleton) return;
            const std::string unit = singleton->adUnitIdSet[ViewType::InterstitialAd];
            CloseInterstitial();
            RequestInterstitial(unit);
        };
    }
    ad->Load(CreateAdRequest());
}

// When an interstitial is already recorded or this unit is not loaded, the callback is dropped
// without being called.
void AdManager::ShowInterstitial(const std::string& adUnitId, CALLBACK_VOID callback) {
    if (!singleton || !singleton->adUnitIdSet[ViewType::InterstitialAd].empty()) return;
    if (!IsLoadedInterstitial(adUnitId)) return;
    singleton->adUnitIdSet[ViewType::InterstitialAd] = adUnitId;
    singleton->interstitialSet[adUnitId]->Show();
    if (callback) singleton->adUnitIdCallbackSet[adUnitId] = std::move(callback);
}

void AdManager::CloseInterstitial() {
    if (!singleton) return;
    // A reference to the record itself. With nothing on screen it is empty, no entry matches, and
    // the call does nothing.
    std::string& unit = singleton->adUnitIdSet[ViewType::InterstitialAd];
    const auto it = singleton->interstitialSet.find(unit);
    if (it == singleton->interstitialSet.end() || !it->second) return;
    it->second->Destroy();
    const auto cb = singleton->adUnitIdCallbackSet.find(unit);
    // Cleared after both lookups, which need the id, and before the callback, so the callback may
    // show another interstitial.
    unit.clear();
    if (cb != singleton->adUnitIdCallbackSet.end() && cb->second) cb->second();
}

void AdManager::RequestRewardBasedVideo(const std::string& adUnitId) {
    Platform::Advertising& ads = Platform::Advertising::Current();
    if (!ads.NetworkReachable() || !singleton) return;
    if (!singleton->adUnitIdSet[ViewType::RewardBasedVideoAd].empty()) return;
    if (!singleton->rewardBasedVideo) {
        Platform::RewardedVideo& video = ads.Rewarded();
        singleton->rewardBasedVideo = &video;
        video.onRewarded = [] {
            // Overwrites Closed, whereas onClosed and onFailedToLoad only replace None, so a
            // reward wins in whichever order the events arrive.
            if (singleton) singleton->_rewardStatus = RewardStatus::Rewarded;
        };
        video.onClosed = [] {
            if (singleton && singleton->_rewardStatus == RewardStatus::None) {
                singleton->_rewardStatus = RewardStatus::Closed;
            }
        };
        video.onFailedToLoad = [] {
            if (!singleton) return;
            if (singleton->_rewardStatus == RewardStatus::None) singleton->_rewardStatus = RewardStatus::Closed;
            // A failed load ends the request: the next one may load again at once.
            Debug::Log("RequestRewardBasedVideo: the rewarded video failed to load");
            singleton->adUnitIdSet[ViewType::RewardBasedVideoAd].clear();
        };
        video.onLoaded = [] { IsLoadedRewardBasedVideo = true; };
    }
    // Flag and record are set before Load, so a result reported during Load is not overwritten
    // afterwards.
    IsLoadedRewardBasedVideo = false;
    singleton->adUnitIdSet[ViewType::RewardBasedVideoAd] = adUnitId;
    singleton->rewardBasedVideo->Load(CreateAdRequest(), adUnitId);
}

// Only the record goes: the platform is not told, so a load under way can still finish and raise
// IsLoadedRewardBasedVideo.
void AdManager::CancelRewardBasedVideo() {
    if (singleton) singleton->adUnitIdSet[ViewType::RewardBasedVideoAd].clear();
}

void AdManager::ShowRewardBasedVideo(CALLBACK_BOOLEAN callback) {
    Debug::Log("ShowRewardBasedVideo");
    if (singleton && singleton->rewardBasedVideo && singleton->rewardBasedVideo->IsLoaded()) {
        singleton->StartRoutine(singleton->Co_WaitRewardResponse(std::move(callback)));
        return;
    }
    // Nothing to show (a second show without a new request): the caller still
    // gets its answer, and the request ends.
    CancelRewardBasedVideo();
    if (callback) callback(false);
}

Platform::Routine AdManager::Co_WaitRewardResponse(CALLBACK_BOOLEAN callback) {
    if (AppCommon* app = AppCommon::instance()) app->HideLoading();
    SoundManager::SetBgmVolume(0);
    // An outcome left from an earlier video or a failed load would otherwise end the wait below at
    // once.
    _rewardStatus = RewardStatus::None;
    rewardBasedVideo->Show();
    while (_rewardStatus == RewardStatus::None) co_await Platform::NextFrame{};
    // A rewarded notification just after the closed one still counts.
    co_await Platform::WaitForSeconds{1};
    Debug::Logf("ShowRewardBasedVideo {}", _rewardStatus == RewardStatus::Rewarded ? "Rewarded" : "Closed");
    SoundManager::SetBgmVolume(1);
    // Closed at 0 s and rewarded at 0.4 s answers true; a reward at 1.5 s comes after the answer,
    // which was false.
    if (callback) callback(_rewardStatus == RewardStatus::Rewarded);
    // The record is held until the callback returns, so RequestRewardBasedVideo called inside it
    // is ignored.
    adUnitIdSet[ViewType::RewardBasedVideoAd].clear();
}

} // namespace App
