// Pictures of the shop, option, language and native-advert popups in Korean, English, Thai
// and German at the full 720x1280 screen (and of the loading overlay in Korean, English and
// German), with a store that is ready (its prices) and, for the coin shop, one that is not. They are written to
// <build>/popup-shots/ for people to look at; the test checks that every
// picture was taken with its popup in front.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/iap_manager.h"
#include "data/keyed_settings.h"
#include "metagame/popup_advertisement.h"
#include "metagame/popup_buy_item.h"
#include "metagame/popup_cash_shop.h"
#include "metagame/popup_ingame_viewer.h"
#include "metagame/popup_language.h"
#include "metagame/popup_no_ads.h"
#include "metagame/popup_option.h"
#include "metagame/title_test_support.h"
#include "metagame/top_hud.h"
#include "platform/capture.h"
#include "platform/house_ad_catalogue.h"

namespace TitleTest {
namespace {

using Lang = App::AppCommon::ELanguage;
using namespace MetaGame;

class PopupShots : public TitleFixture {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        UseScreen();
        Platform::PurchaseService::SetCurrent(&store_);
        StartTitle();
        Frames(10);
        // Each product its own price, as a store lists them.
        const std::string bigPack = Server::Static::GameSystems::Get(Server::Static::GameSystems::ID::INAPP_ID_BUY_COIN_2);
        for (Platform::Product& p : store_.list) {
            p.isoCurrencyCode = "USD";
            p.localizedPriceString = p.definition.type == Platform::ProductType::NonConsumable ? "2.99"
                                     : p.definition.id == bigPack                                ? "4.99"
                                                                                                  : "1.99";
        }
        WLUser::SetCash(1250);
        WLUser::SetLastPlayTime(Platform::DateTime{2026, 12, 22, 9, 0, 0});
        dir_ = std::filesystem::path(WORDLACE_BUILD_DIR) / "popup-shots";
        std::filesystem::create_directories(dir_);
    }

    template <typename T>
    void Shot(const std::string& name) {
        // Every picture over the same title: the one of a day whose plays cost
        // coins, with the coins on top and no banner.
        if (App::AppCommon* app = App::AppCommon::instance()) app->HideAdBanner();
        TopHud::Show(0);
        auto* popup = PopupManager::ShowPopup<T>();
        ASSERT_NE(popup, nullptr) << name;
        Frames(24);  // the show animation over
        EXPECT_EQ(PopupManager::GetCurrentPopup(), popup) << name;
        const auto image = Platform::Capture::FullScreen();
        ASSERT_TRUE(image);
        EXPECT_TRUE(Platform::WritePng(*image, (dir_ / (name + ".png")).string())) << name;
    }

    AppTest::ScriptedPurchases store_;
    std::filesystem::path dir_;
};

TEST_F(PopupShots, EveryPopupInFourLanguages) {
    const struct {
        Lang language;
        const char* tag;
    } languages[] = {{Lang::Ko, "ko"}, {Lang::En, "en"}, {Lang::Th, "th"}, {Lang::De, "de"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.tag);
        App::AppCommon::SetLanguage(l.language);
        // As the language popup's OK does: the title behind follows.
        if (App::AppCommon* app = App::AppCommon::instance()) app->RefreshText();
        const std::string tag = std::string("_") + l.tag;
        Shot<PopupCashShop>("cash_shop" + tag);
        if (auto* shop = PopupManager::GetPopup<PopupCashShop>(); shop && shop->m_Price_1 && shop->m_Price_2) {
            EXPECT_EQ(shop->m_Price_1->text(), "USD 1.99") << "pack 1 at its own price";
            EXPECT_EQ(shop->m_Price_2->text(), "USD 4.99");
        } else {
            ADD_FAILURE() << "the coin shop's prices";
        }
        CloseAllPopups();
        Shot<PopupNoAds>("no_ads" + tag);
        CloseAllPopups();
        Shot<PopupBuyItem>("buy_hints" + tag);
        CloseAllPopups();
        Shot<PopupOption>("option" + tag);
        Shot<PopupLanguage>("language" + tag);
        CloseAllPopups();
        Shot<PopupIngameViewer>("stage_viewer" + tag);
        CloseAllPopups();
        if (auto* advert = PopupManager::ShowPopup<PopupAdvertisement>()) {
            const auto creative = Platform::HouseAdCatalogue().Pick(Platform::AdKind::Interstitial, l.tag);
            ASSERT_TRUE(creative);
            advert->SetCreative(*creative);
        }
        Shot<PopupAdvertisement>("native_advert" + tag);
        CloseAllPopups();
    }
    // The coin shop of a machine without a store.
    App::IapManager::Reset();
    App::AppCommon::SetLanguage(Lang::En);
    Shot<PopupCashShop>("cash_shop_unavailable_en");
    CloseAllPopups();
}

TEST_F(PopupShots, TheLoadingOverlaySpeaksThePlayersLanguage) {
    const struct {
        Lang language;
        const char* tag;
        const char* word;
    } languages[] = {{Lang::Ko, "ko", "로딩중"}, {Lang::En, "en", "Loading"}, {Lang::De, "de", "Wird geladen"}};
    for (const auto& l : languages) {
        App::AppCommon::SetLanguage(l.language);
        UIController::ShowLoading();
        Frames(70);  // three dots
        Platform::Node* label = UIController::singleton->m_Loading->FindDescendant("m_Loading");
        ASSERT_NE(label, nullptr);
        auto* text = label->GetComponent<Platform::Text>();
        EXPECT_EQ(text->text(), std::string(l.word) + "...") << l.tag;
        EXPECT_TRUE(text->Fits()) << l.tag;
        const auto image = Platform::Capture::FullScreen();
        ASSERT_TRUE(image);
        EXPECT_TRUE(Platform::WritePng(*image, (dir_ / (std::string("loading_") + l.tag + ".png")).string()));
        UIController::HideLoading();
    }
}

} // namespace
} // namespace TitleTest
