// The cash shop, the hint purchase and the ads-removal offer in-process, with
// a store that is ready (prices, the daily advert offer, its sizes) and one
// that is not (the offer alone and a line saying so).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/keyed_settings.h"
#include "metagame/popup_buy_item.h"
#include "metagame/popup_cash_shop.h"
#include "metagame/popup_no_ads.h"
#include "metagame/shop_prices.h"
#include "metagame/title_test_support.h"
#include "metagame/top_hud.h"
#include "platform/node.h"
#include "platform/text.h"
#include "ui/popup_alert.h"

namespace TitleTest {
namespace {

using MetaGame::PopupBuyItem;
using MetaGame::PopupCashShop;
using MetaGame::PopupNoAds;
using Strings = std::vector<std::string>;
using VornUtil::ExtensionMethod;

// The scripted store answers the start-up with success or failure, and the shop popups are then
// opened over the title. Coins, hints and the time of the last advert are set straight on the
// user, so a test can stand exactly on a limit.
class ShopPopups : public TitleFixture {
protected:
    // The store lists the three products at these prices when ready.
    void StartWithStore(bool ready, const std::string& pack1 = "USD 1.99") {
        // The answer and the service are set before the title starts, because the start-up is what
        // asks the store. The prices are written into the list after that, and the popups opened
        // later show them.
        store_.answer = ready ? AppTest::ScriptedPurchases::Answer::Initialized : AppTest::ScriptedPurchases::Answer::Failed;
        Platform::PurchaseService::SetCurrent(&store_);
        StartTitle();
        Frames(10);  // the start-up reaches the store
        for (Platform::Product& p : store_.list) {
            // pack1 becomes the price of the coin packs alike, while the ads removal keeps its
            // own. "USD 1.99" is split into the code, its first three characters, and the price
            // from the fifth on, leaving out the space.
            const std::string price = p.definition.type == Platform::ProductType::NonConsumable ? "USD 3,300" : pack1;
            p.isoCurrencyCode = price.substr(0, 3);
            p.localizedPriceString = price.substr(4);
        }
    }
    static PopupCashShop& OpenShop() {
        auto* shop = PopupManager::ShowPopup<PopupCashShop>();
        EXPECT_NE(shop, nullptr);
        return *shop;
    }
    // A copy of the names with the lowest popup first, so front() is the one at the bottom.
    static Strings Stack() { return PopupManager::singleton->_popupStack; }
    static bool Shown(Platform::Node* node) { return node && node->activeSelf(); }

    AppTest::ScriptedPurchases store_;
};

// The marker tells a won price that came under the dollar code. "USD 2,500" holds "USD 2," and
// becomes "KRW 2,500", with each USD in the text replaced, as the third case shows; "USD 1.99"
// lacks the marker and stays. A euro price passes unchanged, and a product without a price shows
// the fallback.
TEST_F(ShopPopups, PricesFromTheStoreWithTheirFallbackAndTheWonMarker) {
    const struct {
        const char* store;  // "" for none
        const char* fallback;
        const char* marker;
        const char* shown;
    } cases[] = {
        {"USD 2,500", "USD 1.99", "USD 2,", "KRW 2,500"},
        {"USD 1.99", "USD 1.99", "USD 2,", "USD 1.99"},
        {"USD 5,000 USD", "USD 4.99", "USD 5,", "KRW 5,000 KRW"},
        {"EUR 2,49", "USD 1.99", "USD 2,", "EUR 2,49"},
        {"", "USD 4.99", "USD 5,", "USD 4.99"},
    };
    StartWithStore(true);
    const std::string id = Server::Static::GameSystems::Get(Server::Static::GameSystems::ID::INAPP_ID_BUY_COIN_1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.store);
        for (Platform::Product& p : store_.list) {
            // The other products keep their prices, as PriceText is asked for this id alone.
            if (p.definition.id != id) continue;
            const std::string price = c.store;
            p.isoCurrencyCode = price.empty() ? "" : price.substr(0, 3);
            p.localizedPriceString = price.empty() ? "" : price.substr(4);
        }
        const std::string shown = MetaGame::ShopPrices::PriceText(id, c.fallback, c.marker);
        EXPECT_EQ(shown, std::string(c.store).empty() ? c.fallback : c.shown);
    }
    // An id that the store does not list gets the fallback too, not an empty text.
    EXPECT_EQ(MetaGame::ShopPrices::PriceText("no.such.product", "USD 1.99", "USD 2,"), "USD 1.99");
}

TEST_F(ShopPopups, TheAdvertOfferShowsOncePerDayOfTheMonthAndSizesTheShop) {
    StartWithStore(true, "USD 2,500");
    PopupCashShop& shop = OpenShop();
    EXPECT_EQ(shop.m_Title->text(), ExtensionMethod::Locale("PHURCHASE_CASH_TITLE"));
    // The store said "USD 2,500"; the shop shows it through the same won rule.
    EXPECT_EQ(shop.m_Price_1->text(), "KRW 2,500");
    EXPECT_EQ(shop.m_Coins_1->text(), "x1,000");
    EXPECT_EQ(shop.m_Coins_2->text(), "x3,000");
    EXPECT_TRUE(Shown(shop.m_Item_0));
    EXPECT_TRUE(Shown(shop.m_Item_1));
    EXPECT_TRUE(Shown(shop.m_Item_2));
    EXPECT_FALSE(Shown(shop.m_StoreUnavailable->node()));
    // The height of the background follows what is shown: the offer with the packs, the packs
    // alone, or the offer alone.
    EXPECT_EQ(shop.m_Bg->sizeDelta().y, PopupCashShop::kFullHeight);
    EXPECT_EQ(shop.m_AdLabel->text(), "x50");
    EXPECT_EQ(shop.m_Cash_0->text(), ExtensionMethod::Locale("SHOP_SHOW_AD"));
    EXPECT_TRUE(MetaGame::TopHud::isShow);

    // Taken today: gone for the rest of the day, twice over.
    WLUser::SetLastShopAdsTime(Platform::LocalClock::Now());
    // The second round shows that closing and reopening does not bring the offer back. The
    // reference from the first opening is used throughout, so the shop must stay the same object.
    for (int i = 0; i < 2; ++i) {
        shop.OnClose();
        Frames(30);
        OpenShop();
        EXPECT_FALSE(Shown(shop.m_Item_0));
        EXPECT_EQ(shop.m_Bg->sizeDelta().y, PopupCashShop::kPacksHeight);
    }
    // The next day it is back.
    Clock(Platform::DateTime{2026, 12, 23, 10, 0, 0});
    // The shop is still open when the date changes, so a refresh has to bring back both the offer
    // and the full height without a reopening.
    shop.RefreshUI();
    EXPECT_TRUE(Shown(shop.m_Item_0));
    EXPECT_EQ(shop.m_Bg->sizeDelta().y, PopupCashShop::kFullHeight);
}

// When the store has failed, the daily limit does not hide the offer, since the packs are hidden
// and the shop would otherwise have nothing to show.
TEST_F(ShopPopups, WithoutAStoreOnlyTheOfferShowsAndTheShopSaysWhy) {
    StartWithStore(false);
    WLUser::SetLastShopAdsTime(Platform::LocalClock::Now());  // even when taken today
    PopupCashShop& shop = OpenShop();
    EXPECT_TRUE(Shown(shop.m_Item_0));
    EXPECT_FALSE(Shown(shop.m_Item_1));
    EXPECT_FALSE(Shown(shop.m_Item_2));
    EXPECT_TRUE(Shown(shop.m_StoreUnavailable->node()));
    EXPECT_EQ(shop.m_StoreUnavailable->text(), ExtensionMethod::Locale("SHOP_STORE_UNAVAILABLE"));
    EXPECT_EQ(shop.m_Bg->sizeDelta().y, PopupCashShop::kOfferOnlyHeight);
    // The price labels are filled even while their items are hidden; with no store they hold the
    // fallbacks.
    EXPECT_EQ(shop.m_Price_1->text(), "USD 1.99");
    EXPECT_EQ(shop.m_Price_2->text(), "USD 4.99");
}

// The coin count belongs to the whole popup stack and not to the shop: what lies beneath decides
// whether it stays. With no popup beneath, it goes.
TEST_F(ShopPopups, ClosingTheShopKeepsTheCoinCountOnlyOverPopupsThatUseCoins) {
    StartWithStore(true);
    const struct {
        const char* beneath;  // "" for none
        bool hudStays;
    } cases[] = {{"", false}, {"PopupBuyItem", true}, {"PopupRewardAlert", true}, {"PopupMessageBox", true},
                 {"PopupAlert", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.beneath);
        if (*c.beneath) PopupManager::ShowPopup(c.beneath);
        OpenShop().OnClose();
        EXPECT_EQ(MetaGame::TopHud::isShow, c.hudStays);
        while (PopupManager::GetPopupCount() > 0) PopupManager::HidePopup();
        // The closings get time to finish, so that one case does not run into the next.
        Frames(30);
    }
}

// The lower edge of what is enough: 60 coins for a price of 60 buy three hints and leave 0. A
// comparison that asked for more than the price would fail here.
TEST_F(ShopPopups, HintsBoughtWithExactlyThePriceLeaveNoCoins) {
    StartWithStore(false);
    WLUser::SetCash(60);
    WLUser::SetHint(0);
    auto* buy = PopupManager::ShowPopup<PopupBuyItem>();
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->m_Contents->text(), "x3");
    EXPECT_EQ(buy->m_Label_BtnOK->text(), "60");
    // Counters instead of flags, so an event that is raised twice is noticed.
    int closed = 0, ok = 0;
    buy->event_close = [&closed] { ++closed; };
    buy->event_ok = [&ok] { ++ok; };
    buy->OnOk();
    EXPECT_EQ(WLUser::Cash(), 0);
    EXPECT_EQ(WLUser::Hint(), 3);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(MetaGame::TopHud::isShow);
}

// The purchase must take just its own popup off the stack; closing one more would take the alert
// as well. The coins go from 500 to 440.
TEST_F(ShopPopups, BuyingHintsClosesOnlyItselfNotThePopupBeneath) {
    StartWithStore(false);
    WLUser::SetCash(500);
    PopupManager::ShowPopup<PopupAlert>();
    PopupManager::ShowPopup<PopupBuyItem>()->OnOk();
    EXPECT_EQ(Stack(), Strings{"PopupAlert"});
    EXPECT_EQ(WLUser::Cash(), 440);
}

// One coin short of the price. Neither coins nor hints change, and the shop takes the place of the
// hint popup instead of lying over it, so closing the shop does not lead back to the hints.
TEST_F(ShopPopups, TooFewCoinsForHintsOpensTheShopWithTheHintPopupClosed) {
    StartWithStore(false);
    WLUser::SetCash(59);
    WLUser::SetHint(0);
    PopupManager::ShowPopup<PopupBuyItem>()->OnOk();
    EXPECT_EQ(Stack(), Strings{"PopupCashShop"});
    EXPECT_EQ(WLUser::Cash(), 59);
    EXPECT_EQ(WLUser::Hint(), 0);
    EXPECT_TRUE(MetaGame::TopHud::isShow);
}

TEST_F(ShopPopups, TheAdsRemovalOfferShowsItsPriceAndTheRestore) {
    StartWithStore(true);
    auto* offer = PopupManager::ShowPopup<PopupNoAds>();
    ASSERT_NE(offer, nullptr);
    // The store's list has this price as "USD 3,300", so the won rule applies to the ads removal
    // too.
    EXPECT_EQ(offer->m_Label_BtnRight->text(), "KRW 3,300");
    EXPECT_EQ(offer->m_Label_BtnLeft->text(), ExtensionMethod::Locale("OPTION_RESTORE"));
    EXPECT_EQ(offer->m_Title->text(), ExtensionMethod::Locale("PHURCHASE_TITLE"));
    // Neither button closes it: the purchase and the restore answer above it.
    offer->OnLeft();
    ASSERT_FALSE(Stack().empty());
    // The offer is still the lowest popup, and the alert with the restore's answer is the current
    // one above it.
    EXPECT_EQ(Stack().front(), "PopupNoAds");
    EXPECT_EQ(PopupManager::GetCurrentPopup(), PopupManager::FindPopup("PopupAlert")) << "the restore's answer";
}

} // namespace
} // namespace TitleTest
