#include "app/ad_manager.h"

#include "data/extension_method.h"

namespace App {
namespace {
std::unique_ptr<AdManager>& Owned() {
    static std::unique_ptr<AdManager> manager;
    return manager;
}
} // namespace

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
    singleton = nullptr;
    Owned().reset();
}

Platform::AdRequest AdManager::CreateAdRequest() {
    Platform::AdRequest request;
    if (singleton) {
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
    singleton->bannerView = Platform::Advertising::Current().CreateBanner(adUnitId, position);
    if (!singleton->bannerView) return;
    // Back from the advert's page: the banner returns at the bottom edge.
    singleton->bannerView->onClosed = [] {
        if (!singleton) return;
        const std::string unit = singleton->adUnitIdSet[ViewType::BannerView];
        CloseBanner();
        RequestBanner(unit, Platform::AdPosition::Bottom);
    };
    singleton->bannerView->Load(CreateAdRequest());
}

void AdManager::CloseBanner() {
    if (!singleton) return;
    if (singleton->bannerView) {
        singleton->bannerView->Hide();
        singleton->bannerView->Destroy();
        singleton->bannerView.reset();
    }
    singleton->adUnitIdSet[ViewType::BannerView].clear();
}

bool AdManager::IsLoadedInterstitial(const std::string& adsId) {
    if (!singleton) return false;
    const auto it = singleton->interstitialSet.find(adsId);
    return it != singleton->interstitialSet.end() && it->second && it->second->IsLoaded();
}

void AdManager::RequestInterstitial(const std::string& adUnitId) {
    if (VornUtil::ExtensionMethod::IsNullOrEmpty(adUnitId) || !singleton) return;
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

void AdManager::ShowInterstitial(const std::string& adUnitId, CALLBACK_VOID callback) {
    if (!singleton || !singleton->adUnitIdSet[ViewType::InterstitialAd].empty()) return;
    if (!IsLoadedInterstitial(adUnitId)) return;
    singleton->adUnitIdSet[ViewType::InterstitialAd] = adUnitId;
    singleton->interstitialSet[adUnitId]->Show();
    if (callback) singleton->adUnitIdCallbackSet[adUnitId] = std::move(callback);
}

void AdManager::CloseInterstitial() {
    if (!singleton) return;
    std::string& unit = singleton->adUnitIdSet[ViewType::InterstitialAd];
    const auto it = singleton->interstitialSet.find(unit);
    if (it == singleton->interstitialSet.end() || !it->second) return;
    it->second->Destroy();
    const auto cb = singleton->adUnitIdCallbackSet.find(unit);
    unit.clear();
    if (cb != singleton->adUnitIdCallbackSet.end() && cb->second) cb->second();
}

} // namespace App
