// The purchase flows of the app over a store driven by the test: a coin pack
// granted by the product the store delivered, once, with its result alert;
// deliveries nobody asked for (left from an earlier run, or of another
// product) granted by their own id and never answering another purchase;
// failures; the ads removal and the restore dialog; the store not ready.
#include "game/app_test_support.h"

#include "app/iap_manager.h"
#include "data/extension_method.h"
#include "platform/text.h"
#include "ui/popup_alert.h"

namespace AppTest {
namespace {

using App::AppCommon;
using App::IapManager;
using Server::Static::GameSystems;

std::string Locale(const std::string& key) { return VornUtil::ExtensionMethod::Locale(key); }

// Products the game asks for, all on sale; purchases wait for the test.
struct DrivenPurchases : Platform::PurchaseService {
    std::vector<Platform::Product> list;
    std::vector<std::string> started;
    Platform::PurchaseListener* listener = nullptr;
    // Read only inside Initialize, so a test has to set it before StartStore.
    bool fail = false;
    // Answers the listener before returning, with the list already filled, so a listener that
    // looks products up at once finds them. The list is filled even when fail is set; only the
    // answer differs.
    void Initialize(const std::vector<Platform::ProductDefinition>& products, Platform::PurchaseListener* l) override {
        listener = l;
        for (const auto& d : products) {
            Platform::Product p;
            p.definition = d;
            p.storeSpecificId = d.id;
            p.availableToPurchase = true;
            p.isoCurrencyCode = "USD";
            p.localizedPriceString = "2,500";
            list.push_back(p);
        }
        if (fail) listener->OnInitializeFailed(Platform::InitializationFailureReason::PurchasingUnavailable);
        else listener->OnInitialized();
    }
    const std::vector<Platform::Product>& products() const override { return list; }
    void InitiatePurchase(const std::string& id) override { started.push_back(id); }
    bool SupportsRestore() const override { return true; }
    // Reports success at once, whether or not anything is owned, and delivers no product again.
    void RestoreTransactions(std::function<void(bool)> done) override { done(true); }

    // Hands out a reference into list so that Deliver can mark the stored product itself; an
    // unknown id throws, which fails the test.
    Platform::Product& Get(const std::string& id) {
        for (auto& p : list) {
            if (p.definition.id == id) return p;
        }
        throw std::runtime_error("no product " + id);
    }
    // Does not look at started, so it can deliver a product nobody asked for. A non-consumable
    // gets its receipt on the stored entry before the listener hears of it, so ownership can be
    // read during ProcessPurchase and afterwards; other types are delivered with no receipt set.
    void Deliver(const std::string& id) {
        Platform::Product p = Get(id);
        if (p.definition.type == Platform::ProductType::NonConsumable) Get(id).hasReceipt = true;
        listener->ProcessPurchase(Get(id));
    }
    void Fail(const std::string& id) { listener->OnPurchaseFailed(Get(id), Platform::PurchaseFailureReason::UserCancelled); }
};

class PurchaseFlow : public AppFixture {
protected:
    // Services, store and title are installed before any test calls StartStore, so the app already
    // finds them when it starts.
    void SetUp() override {
        AppFixture::SetUp();
        Platform::OnlineServices::SetCurrent(&services_);
        Platform::PurchaseService::SetCurrent(&store_);
        App::Wordlace::SetTitleScreen(&title_);
    }
    // The manager is reset while store_ and title_ still exist; they are destroyed with the
    // fixture, after TearDown has returned.
    void TearDown() override {
        IapManager::Reset();
        AppFixture::TearDown();
    }
    // Passes when the manager is ready or when the test asked for a failed start. A failed ASSERT
    // leaves only this helper, not the calling test.
    void StartStore() {
        Start();
        Frames(30);
        ASSERT_TRUE(IapManager::IsInitialized() || store_.fail);
    }
    // The ids and amounts are read from the game's own tables, so a changed price list does not
    // break these tests.
    static std::string Small() { return GameSystems::Get(GameSystems::ID::INAPP_ID_BUY_COIN_1); }
    static std::string Big() { return GameSystems::Get(GameSystems::ID::INAPP_ID_BUY_COIN_2); }
    static std::string NoAds() { return Statics::Systems::Get(Statics::Systems::ID::INAPP_ID_NO_ADS); }
    static int Coins(GameSystems::ID id) { return std::stoi(GameSystems::Get(id)); }
    // A popup that exists but is hidden counts as no alert, so nullptr means that none is showing.
    static PopupAlert* Alert() {
        PopupAlert* alert = PopupManager::GetPopup<PopupAlert>();
        return alert && alert->node()->activeSelf() ? alert : nullptr;
    }
    // The placeholder turns a missing alert into a readable mismatch instead of a null
    // dereference.
    static std::string AlertText() { return Alert() && Alert()->m_Contents ? Alert()->m_Contents->text() : "<none>"; }
    void PressOk() {
        ASSERT_NE(Alert(), nullptr);
        Alert()->OnOk();
        Frames(30);
    }

    AvailableOnlineServices services_;
    DrivenPurchases store_;
    RecordingTitle title_;
};

TEST_F(PurchaseFlow, APackIsGrantedWhenDeliveredAndTheAlertFollows) {
    StartStore();
    // Balances are compared with this starting value, so the tests do not depend on how many coins
    // a new player has.
    const int before = WLUser::Cash();
    App::Wordlace::InApp_Item_1();
    EXPECT_EQ(store_.started, std::vector<std::string>{Small()});
    EXPECT_TRUE(title_.loading);
    EXPECT_TRUE(AppObject().skipPauseAd);

    store_.Deliver(Small());
    // Checked before any frame runs: the coins must be granted inside the delivery call, while the
    // alert is given frames to appear.
    EXPECT_EQ(WLUser::Cash(), before + Coins(GameSystems::ID::INAPP_GET_COIN_1)) << "granted with the receipt";
    EXPECT_EQ(WLUser::PurchasedCount(), 1);
    EXPECT_TRUE(analytics_.Sent("coin_get_buy_small"));
    EXPECT_FALSE(title_.loading);
    EXPECT_FALSE(AppObject().skipPauseAd);
    Frames(30);
    EXPECT_EQ(AlertText(), Locale("PHURCHASE_SUCCESS"));
    EXPECT_EQ(Alert()->m_Title->text(), Platform::Culture::ToUpper(Locale("PHURCHASE_CASH_TITLE")));
    PressOk();

    // The same delivery again (a store that repeats itself) has no purchase to answer.
    store_.Deliver(Small());
    Frames(30);
    EXPECT_EQ(Alert(), nullptr) << "the callback was used up";
    EXPECT_EQ(WLUser::PurchasedCount(), 2) << "a delivery is a purchase";
}

TEST_F(PurchaseFlow, ADeliveryOfAnotherProductGrantsItselfAndLeavesThePurchaseUnderWay) {
    StartStore();
    const int before = WLUser::Cash();
    App::Wordlace::InApp_Item_1();
    // Left over from an earlier run: the big pack arrives first.
    store_.Deliver(Big());
    Frames(30);
    // Only the second pack's coins have arrived: the grant follows the delivered id, not the id in
    // started.
    EXPECT_EQ(WLUser::Cash(), before + Coins(GameSystems::ID::INAPP_GET_COIN_2));
    EXPECT_EQ(Alert(), nullptr) << "the small pack's purchase is still under way";
    store_.Deliver(Small());
    Frames(30);
    EXPECT_EQ(WLUser::Cash(),
              before + Coins(GameSystems::ID::INAPP_GET_COIN_2) + Coins(GameSystems::ID::INAPP_GET_COIN_1));
    EXPECT_EQ(AlertText(), Locale("PHURCHASE_SUCCESS"));
}

TEST_F(PurchaseFlow, AFailedPurchaseGrantsNothingAndSaysSo) {
    StartStore();
    const int before = WLUser::Cash();
    App::Wordlace::InApp_Item_2();
    // The failure names the pack that was just asked for; a failure for another product is not
    // covered here.
    store_.Fail(Big());
    Frames(30);
    EXPECT_EQ(AlertText(), Locale("PHURCHASE_FAIL"));
    EXPECT_EQ(WLUser::Cash(), before);
    EXPECT_EQ(WLUser::PurchasedCount(), 0);
    EXPECT_FALSE(title_.loading);
    EXPECT_FALSE(AppObject().skipPauseAd);
}

TEST_F(PurchaseFlow, TheAdsRemovalIsOwnedAfterOkAndRestoreReportsIt) {
    StartStore();
    EXPECT_FALSE(AppCommon::IsNoADS());
    // The price joins the currency code and the price string given by Initialize: "USD" and
    // "2,500" become "USD 2,500".
    EXPECT_EQ(IapManager::GetProductPrice(NoAds()), "USD 2,500");
    AppCommon::InApp_Restore();
    Frames(30);
    // The store answered the restore with true, yet the dialog must report failure because the ads
    // removal is not owned.
    EXPECT_EQ(AlertText(), Locale("RESTROE_FAIL"));
    PressOk();

    // Earlier steps may already have refreshed the title, so only an increase from here counts.
    const int refreshed = title_.refreshed;
    AppCommon::InApp_BuyNoAds();
    store_.Deliver(NoAds());
    Frames(30);
    EXPECT_EQ(Alert()->m_Title->text(), Platform::Culture::ToUpper(Locale("PHURCHASE_TITLE")));
    PressOk();
    // Ownership is read only after OK, so this test does not settle whether it already holds at
    // delivery.
    EXPECT_TRUE(AppCommon::IsNoADS());
    EXPECT_GT(title_.refreshed, refreshed);
    EXPECT_TRUE(analytics_.Sent("funnel_noads_complete"));

    // The store gives the same answer as in the first restore; only the ownership gained in
    // between turns the text into success.
    AppCommon::InApp_Restore();
    Frames(30);
    EXPECT_EQ(AlertText(), Locale("RESTROE_SUCCESS"));
}

TEST_F(PurchaseFlow, WhileTheStoreIsNotReadyNothingIsBought) {
    store_.fail = true;
    StartStore();
    EXPECT_FALSE(IapManager::IsInitialized());
    EXPECT_EQ(IapManager::GetProductPrice(Small()), std::nullopt);
    // Exactly one such line may exist at this point, counting the start and the price query
    // together, so the check has to come before the purchase attempt.
    EXPECT_EQ(LinesContaining("m_StoreController == null"), 1u);
    App::Wordlace::InApp_Item_1();
    Frames(30);
    // The request must stop before it reaches the store; the player gets an alert instead.
    EXPECT_TRUE(store_.started.empty());
    EXPECT_EQ(AlertText(), Locale("STORE_UNAVAILABLE")) << "a failed start is final for the run";
    PressOk();
    AppCommon::InApp_Restore();
    Frames(30);
    EXPECT_EQ(AlertText(), Locale("STORE_UNAVAILABLE"));
}

} // namespace
} // namespace AppTest
