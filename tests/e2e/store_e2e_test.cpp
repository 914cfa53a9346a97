// Purchases through the real binary against a real wordlace-server started
// here, with the operator's catalogue and a banner and an interstitial
// campaign, as a player makes them: the ads removal from the title (a cancel
// first, which changes nothing; then the banner and the pause advert stop
// and the button hides), still owned at the next start, coin pack 1 from the
// HUD's coin button (its coins and a kept receipt), and a restore after the
// kept receipts were deleted (the ads removal back from the server, the pack
// not paid again). A service killed (-9) mid-purchase, before or after it
// took the purchase, leaves neither coins nor a receipt; the next start asks
// again with the same request and keeps the receipt with its coins, once.
//
// WORDLACE_SHOTS=DIR keeps the pictures in DIR.
#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

#include "e2e/online_game.h"
#include "e2e/online_service.h"
#include "e2e/picture_host.h"
#include "e2e/service_relay.h"
#include "platform/culture.h"

namespace E2E {
namespace {

#ifdef WORDLACE_SERVER_BINARY

constexpr const char* kReceiptKey = "e2e-receipt-key-3f9a0c1d7b2e4a65";
constexpr const char* kBanner = "Spring season is here";
constexpr const char* kInterstitial = "Between the stages";
constexpr const char* kCompleted = "Purchase complete.\nThank you!";
constexpr const char* kNotCompleted = "The purchase was not completed.\nPlease try again later.";
// The pack's coins in the shipped tables (INAPP_GET_COIN_1).
constexpr int kPack1Coins = 1000;
constexpr int kCash = 120;

class StoreE2E : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("WORDLACE_STORE_RECEIPT_KEY", kReceiptKey, 1);
        ASSERT_TRUE(service_.Start()) << "wordlace-server did not start";
        relay_.SetService(service_.Url());
        for (const auto& [id, kind, price] :
             {std::tuple{"wordlace.coins.small", "consumable", "1.99"}, std::tuple{"wordlace.coins.big", "consumable", "4.99"},
              std::tuple{"wordlace.noads", "non_consumable", "2.99"}}) {
            const auto set = service_.Admin({"store", "set", id, "--kind", kind, "--price", price, "--currency", "USD"});
            ASSERT_EQ(set.status, 0) << set.out;
        }
        for (const auto& [kind, title, picture] : {std::tuple{"banner", kBanner, "app_icon_share"},
                                                   std::tuple{"interstitial", kInterstitial, "ad_inter_season"}}) {
            const auto added = pictures_.AddCampaign(service_, kind, title, picture);
            ASSERT_EQ(added.status, 0) << added.out;
        }
    }
    void TearDown() override { unsetenv("WORDLACE_STORE_RECEIPT_KEY"); }

    void Restart() {
        service_.Stop();
        ASSERT_TRUE(service_.Start()) << "wordlace-server did not start again";
        relay_.SetService(service_.Url());
    }

    // The title in English, signed in, with the store ready.
    std::unique_ptr<DriverProcess> Open() {
        auto app = StartGame(dir_, relay_.Url(), {"--language", "en", "--now", "2026-03-10T12:00:00"});
        EXPECT_TRUE(SignedIn(*app)) << app->Log();
        EXPECT_TRUE(Logged(*app, "OnInitialized: PASS")) << app->Log();
        EXPECT_EQ(app->Ask("frames 10"), "ok");
        return app;
    }
    // A player with kCash coins whose free plays of the day are used up: the
    // title's top bar shows the coins and their "+" (and no banner).
    void UseUpTheFreePlays() {
        auto app = Open();
        for (const char* counter : {"TodayPlayCount", "PlayCount"}) {
            ASSERT_EQ(app->Ask(std::string("pref set Wordlace.") + counter + " int 3"), "ok");
        }
        ASSERT_EQ(app->Ask("pref set Wordlace.Cash int " + std::to_string(kCash)), "ok");
        ASSERT_EQ(app->Quit(), 0);
    }

    static int Receipts(DriverProcess& app) {
        const auto kept = Platform::ParseJson(app.Ask("pref get Store.receipts"));
        if (!kept || !kept->is_string()) return 0;
        const auto list = Platform::ParseJson(kept->get<std::string>());
        return list && list->is_array() ? static_cast<int>(list->size()) : -1;
    }
    static bool Active(DriverProcess& app, const std::string& node) { return app.Ask("active " + node) == "true"; }
    static void Tap(DriverProcess& app, const std::string& node) {
        ASSERT_EQ(app.Ask("tap " + node), "ok") << app.Log();
        ASSERT_EQ(app.Ask("wait 0.4"), "ok");
    }
    // The store's sheet for what the tap asks to buy, and its price.
    static std::string OpenSheet(DriverProcess& app, const std::string& node) {
        Tap(app, node);
        EXPECT_TRUE(Active(app, "PurchaseSheet")) << app.Log();
        return Text(app, "PurchaseSheet/Panel/m_Price");
    }
    // Buy or Cancel on the sheet; the result alert's text once it shows.
    static std::string Choose(DriverProcess& app, const std::string& button) {
        EXPECT_EQ(app.Ask("tap " + button), "ok");
        EXPECT_TRUE(StepUntil(app, [&] { return Active(app, "Popup_Alert"); })) << app.Log();
        EXPECT_FALSE(Active(app, "PurchaseSheet"));
        return Text(app, "Popup_Alert/m_Contents");
    }
    static void CloseAlert(DriverProcess& app) { Tap(app, "Popup_Alert/OnOk"); }
    // Back after more than ten seconds away (and half a minute since the last
    // one): the pause advert, unless the ads are removed.
    static bool PauseAdvertShows(DriverProcess& app) {
        EXPECT_EQ(app.Ask("wait 31"), "ok");
        EXPECT_EQ(app.Ask("focus lost"), "ok");
        EXPECT_EQ(app.Ask("wait 11"), "ok");
        EXPECT_EQ(app.Ask("focus gained"), "ok");
        EXPECT_EQ(app.Ask("frames 5"), "ok");
        if (!Active(app, "AdFull")) return false;
        EXPECT_EQ(Text(app, "AdTitle"), kInterstitial);
        EXPECT_EQ(app.Ask("tap AdClose"), "ok");
        EXPECT_EQ(app.Ask("frames 5"), "ok");
        return true;
    }
    // Coin pack 1 from the HUD's "+" to its sheet.
    static void OpenPack1(DriverProcess& app) {
        ASSERT_TRUE(Active(app, "OnBuyCash")) << "the coins and their + are on the title";
        Tap(app, "OnBuyCash");
        ASSERT_TRUE(Active(app, "PopupCashShop"));
        EXPECT_EQ(Text(app, "m_Item_1/OnRight/m_Price_1"), "USD 1.99");
        EXPECT_EQ(Text(app, "m_Item_2/OnLeft/m_Price_2"), "USD 4.99");
        EXPECT_EQ(OpenSheet(app, "PopupCashShop/m_Item_1/OnRight"), "USD 1.99");
    }

    ServiceRelay relay_;
    OnlineService service_{{{"WORDLACE_SERVER_RECEIPT_KEY", kReceiptKey}}};
    PictureHost pictures_;
    GameDir dir_;
};

TEST_F(StoreE2E, TheAdsRemovalAPackARestartAndARestoreAfterTheReceiptsWereLost) {
    {
        auto app = Open();
        ASSERT_TRUE(StepUntil(*app, [&] { return Text(*app, "AdBannerTitle") == kBanner; })) << app->Log();
        EXPECT_TRUE(Active(*app, "AdBanner"));
        EXPECT_TRUE(Active(*app, "m_NoAds")) << "offered once the store is ready";
        EXPECT_TRUE(PauseAdvertShows(*app));
        Shot(*app, "store_title_en");

        // Cancelled: nothing is sent, nothing changes.
        Tap(*app, "m_NoAds");
        ASSERT_TRUE(Active(*app, "PopupNoAds"));
        EXPECT_EQ(OpenSheet(*app, "PopupNoAds/OnRight"), "USD 2.99");
        Shot(*app, "store_sheet_noads_en");
        EXPECT_EQ(Choose(*app, "StoreCancel"), kNotCompleted);
        CloseAlert(*app);
        EXPECT_EQ(app->Ask("pref get AppCommon.IsNoADS"), "0");
        EXPECT_EQ(Receipts(*app), 0);
        EXPECT_EQ(app->Ask("pref get Store.pending"), "null");
        EXPECT_TRUE(Active(*app, "AdBanner"));
        EXPECT_TRUE(Active(*app, "m_NoAds"));

        // Bought.
        Tap(*app, "m_NoAds");
        EXPECT_EQ(OpenSheet(*app, "PopupNoAds/OnRight"), "USD 2.99");
        EXPECT_EQ(Choose(*app, "StoreBuy"), kCompleted);
        CloseAlert(*app);
        EXPECT_EQ(app->Ask("pref get AppCommon.IsNoADS"), "1");
        EXPECT_EQ(Receipts(*app), 1);
        EXPECT_FALSE(Active(*app, "PopupNoAds")) << "the offer closes";
        EXPECT_FALSE(Active(*app, "m_NoAds"));
        EXPECT_FALSE(Active(*app, "AdBanner"));
        EXPECT_FALSE(PauseAdvertShows(*app));
        Shot(*app, "store_noads_en");
        EXPECT_EQ(app->Quit(), 0);
    }
    UseUpTheFreePlays();
    int cash = kCash;
    {
        auto app = Open();
        EXPECT_EQ(app->Ask("pref get AppCommon.IsNoADS"), "1") << "still owned";
        EXPECT_FALSE(Active(*app, "m_NoAds"));
        EXPECT_FALSE(Active(*app, "AdBanner"));
        EXPECT_FALSE(PauseAdvertShows(*app));

        // Pack 1: cancelled, then bought.
        OpenPack1(*app);
        Shot(*app, "store_sheet_pack_en");
        EXPECT_EQ(Choose(*app, "StoreCancel"), kNotCompleted);
        CloseAlert(*app);
        EXPECT_EQ(Pref(*app, "Cash"), cash);
        EXPECT_EQ(Receipts(*app), 1);
        EXPECT_EQ(OpenSheet(*app, "PopupCashShop/m_Item_1/OnRight"), "USD 1.99");
        EXPECT_EQ(Choose(*app, "StoreBuy"), kCompleted);
        cash += kPack1Coins;
        EXPECT_EQ(Pref(*app, "Cash"), cash) << "granted with its receipt, before OK";
        EXPECT_EQ(Receipts(*app), 2);
        EXPECT_EQ(Pref(*app, "PurchasedCount"), 1);
        CloseAlert(*app);
        Tap(*app, "PopupCashShop/OnClose");
        ASSERT_EQ(app->Ask("wait 1"), "ok");
        EXPECT_EQ(Text(*app, "m_Cash"), Platform::Culture::FormatGrouped(cash)) << "the HUD counts the coins";
        EXPECT_EQ(app->Quit(), 0);
    }
    {
        // Lost: the kept receipts are deleted from this install's store.
        auto app = Open();
        ASSERT_EQ(app->Ask("pref delete Store.receipts"), "ok");
        EXPECT_EQ(app->Quit(), 0);
    }
    {
        auto app = Open();
        EXPECT_EQ(app->Ask("pref get AppCommon.IsNoADS"), "0") << "no receipt, no ownership";
        EXPECT_EQ(Receipts(*app), 0);
        EXPECT_TRUE(Active(*app, "m_NoAds"));
        EXPECT_TRUE(PauseAdvertShows(*app)) << "the adverts are back";
        EXPECT_EQ(Pref(*app, "Cash"), cash);

        Tap(*app, "OnOption");
        Tap(*app, "PopupOption/OnRestore");
        ASSERT_TRUE(StepUntil(*app, [&] { return Active(*app, "Popup_Alert"); })) << app->Log();
        EXPECT_EQ(Text(*app, "Popup_Alert/m_Contents"), "Your purchases have been restored.\nAds are removed.");
        CloseAlert(*app);
        EXPECT_EQ(app->Ask("pref get AppCommon.IsNoADS"), "1");
        EXPECT_EQ(Receipts(*app), 2) << "both are known again";
        EXPECT_EQ(Pref(*app, "Cash"), cash) << "the pack is not paid again";
        EXPECT_EQ(Pref(*app, "PurchasedCount"), 1);
        Tap(*app, "PopupOption/OnClose");
        EXPECT_FALSE(Active(*app, "m_NoAds"));
        EXPECT_FALSE(PauseAdvertShows(*app));
        EXPECT_EQ(app->Quit(), 0);
    }
}

class StoreKilledMidPurchase : public StoreE2E, public ::testing::WithParamInterface<ServiceRelay::Kill> {};

TEST_P(StoreKilledMidPurchase, LeavesNothingThenTheNextStartKeepsTheReceiptWithItsCoinsOnce) {
    UseUpTheFreePlays();
    const int cash = kCash;
    {
        auto app = Open();
        OpenPack1(*app);
        relay_.KillOnNextPurchase(service_.pid(), GetParam());
        EXPECT_EQ(Choose(*app, "StoreBuy"), kNotCompleted);
        EXPECT_EQ(Pref(*app, "Cash"), cash) << "no coins without a receipt";
        EXPECT_EQ(Receipts(*app), 0);
        EXPECT_NE(app->Ask("pref get Store.pending"), "null") << "kept, to be asked for again";
        CloseAlert(*app);
        EXPECT_EQ(app->Quit(), 0);
    }
    Restart();
    for (int run = 0; run < 2; ++run) {
        auto app = Open();
        ASSERT_TRUE(StepUntil(*app, [&] { return Receipts(*app) == 1; })) << app->Log();
        EXPECT_EQ(Pref(*app, "Cash"), cash + kPack1Coins) << "run " << run;
        EXPECT_EQ(Pref(*app, "PurchasedCount"), 1);
        EXPECT_EQ(app->Ask("pref get Store.pending"), "null");
        if (run == 1) {
            // The service sold it once: a restore finds nothing more to keep or pay.
            Tap(*app, "OnOption");
            Tap(*app, "PopupOption/OnRestore");
            ASSERT_TRUE(StepUntil(*app, [&] { return Active(*app, "Popup_Alert"); })) << app->Log();
            EXPECT_EQ(Receipts(*app), 1);
            EXPECT_EQ(Pref(*app, "Cash"), cash + kPack1Coins);
        }
        EXPECT_EQ(app->Quit(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Service, StoreKilledMidPurchase,
                         ::testing::Values(ServiceRelay::Kill::BeforeTheService, ServiceRelay::Kill::AfterTheService),
                         [](const auto& info) {
                             return info.param == ServiceRelay::Kill::BeforeTheService ? "BeforeItTookThePurchase"
                                                                                       : "AfterItTookThePurchase";
                         });

#endif

} // namespace
} // namespace E2E
