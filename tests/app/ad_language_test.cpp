// Adverts after a language change: the banner and the interstitials waiting
// to be shown are loaded again in the new language (the banner where it
// was), the interstitial on screen is left alone, a closed banner stays
// closed, and with the language unchanged nothing is loaded again.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ad_manager.h"
#include "data/app_facts.h"

namespace {

using App::AdManager;

// Each load in the language the service was given for it.
struct LoadLog {
    // The language last received through SetTexts; each load is logged under the value held at
    // that moment.
    std::string language;
    std::vector<std::string> banner;
    std::vector<Platform::AdPosition> bannerPositions;
    // Keyed by ad unit, with one language per load in the order of the loads.
    std::map<std::string, std::vector<std::string>> interstitials;
};

// Writes into the log owned by LoggingAds, so its entries survive when the banner object itself is
// destroyed.
struct LoggedBanner : Platform::BannerAd {
    explicit LoggedBanner(LoadLog& log) : log(log) {}
    void Load(const Platform::AdRequest&) override { log.banner.push_back(log.language); }
    void Hide() override {}
    void Destroy() override {}
    LoadLog& log;
};

struct LoggedInterstitial : Platform::InterstitialAd {
    LoggedInterstitial(LoadLog& log, std::string unit) : log(log), unit(std::move(unit)) {}
    void Load(const Platform::AdRequest&) override { log.interstitials[unit].push_back(log.language); }
    // Reports loaded from the start, so the test can show house.clear without sending a load
    // notification first.
    bool IsLoaded() const override { return true; }
    void Show() override {}
    void Destroy() override {}
    LoadLog& log;
    std::string unit;
};

struct NoVideo : Platform::RewardedVideo {
    void Load(const Platform::AdRequest&, const std::string&) override {}
    bool IsLoaded() const override { return false; }
    void Show() override {}
};

struct LoggingAds : Platform::Advertising {
    std::unique_ptr<Platform::BannerAd> CreateBanner(const std::string&, Platform::AdPosition position) override {
        // The position is logged on creation, not on load: the two Top entries expected below mean
        // the banner was created twice, each time in the same place.
        log.bannerPositions.push_back(position);
        return std::make_unique<LoggedBanner>(log);
    }
    std::unique_ptr<Platform::InterstitialAd> CreateInterstitial(const std::string& unit) override {
        return std::make_unique<LoggedInterstitial>(log, unit);
    }
    Platform::RewardedVideo& Rewarded() override { return video; }
    bool NetworkReachable() const override { return true; }
    // The one place where the logged language changes. A reload that ran before the new texts
    // arrived would be logged under the old language and fail the test.
    void SetTexts(const Platform::AdTexts& texts) override { log.language = texts.language; }

    LoadLog log;
    NoVideo video;
};

using Languages = std::vector<std::string>;

TEST(AdLanguage, TheBannerAndTheWaitingInterstitialsAreLoadedAgainInTheNewLanguageOnly) {
    LoggingAds ads;
    Platform::Advertising::SetCurrent(&ads);
    // The language outlives this test, so the previous one is kept here and put back at the end.
    const ELanguage before = AppFacts::Language();
    AppFacts::SetLanguage(ELanguage::Ko);
    AdManager::Init("", Platform::AdGender::Unknown, Platform::DateTime{1985, 1, 1, 0, 0, 0}, "game");
    AdManager::RequestBanner("house.banner", Platform::AdPosition::Top);
    AdManager::RequestInterstitial("house.pause");
    AdManager::RequestInterstitial("house.clear");
    // Puts house.clear on screen while house.pause goes on waiting, the two states a reload has to
    // tell apart.
    AdManager::ShowInterstitial("house.clear", nullptr);

    AdManager::ReloadForLanguage();
    EXPECT_EQ(ads.log.banner, Languages{"ko"}) << "the same language: nothing again";

    AppFacts::SetLanguage(ELanguage::En);
    AdManager::ReloadForLanguage();
    EXPECT_EQ(ads.log.banner, (Languages{"ko", "en"}));
    EXPECT_EQ(ads.log.bannerPositions, (std::vector{Platform::AdPosition::Top, Platform::AdPosition::Top}));
    EXPECT_EQ(ads.log.interstitials["house.pause"], (Languages{"ko", "en"}));
    EXPECT_EQ(ads.log.interstitials["house.clear"], Languages{"ko"}) << "the one on screen is left alone";
    // The banner made for the new language is recorded under the same unit as the one it replaced.
    EXPECT_EQ(AdManager::RecordedUnit(AdManager::ViewType::BannerView), "house.banner");

    AdManager::ReloadForLanguage();
    EXPECT_EQ(ads.log.banner.size(), 2u) << "once per change";

    // Ads removed: the banner is closed and stays closed.
    AdManager::CloseBanner();
    AppFacts::SetLanguage(ELanguage::De);
    AdManager::ReloadForLanguage();
    EXPECT_EQ(ads.log.banner.size(), 2u);
    EXPECT_EQ(AdManager::RecordedUnit(AdManager::ViewType::BannerView), "");
    // The waiting interstitial still follows the change to German, which shows that the reload did
    // run and skipped just the banner.
    EXPECT_EQ(ads.log.interstitials["house.pause"], (Languages{"ko", "en", "de"}));

    // The manager is reset while ads is still the current service; the pointer is cleared
    // afterwards, before the local object goes away.
    AdManager::Reset();
    Platform::Advertising::SetCurrent(nullptr);
    AppFacts::SetLanguage(before);
}

} // namespace
