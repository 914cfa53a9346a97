// Our store's client against a stand-in of the service that signs receipts as
// the service does: the catalogue, a purchase through the sheet kept with its
// grant, a cancel, a lost answer asked for again with the same request id at
// the next start and granted once, refused receipts, and restore.
#include <gtest/gtest.h>

#include <map>

#include <nlohmann/json.hpp>

#include "platform/button.h"
#include "platform/kv_store.h"
#include "platform/main_thread_queue.h"
#include "platform/node.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/store_purchases.h"
#include "platform/test_support.h"
#include "platform/text.h"

namespace {

using namespace Platform;
using Json = nlohmann::json;

const std::string kAssets = WORDLACE_SOURCE_ASSETS;
constexpr const char* kKey = "test-receipt-key-for-the-client";
constexpr const char* kCoins = "wordlace.coins.small";
constexpr const char* kNoAds = "wordlace.noads";

// The service's side: catalogue, purchases (one receipt per request id,
// one per owned non-consumable) and receipts, signed with kKey.
struct FakeStore {
    // Written into each new receipt. The fixture's client is signed in as "user-1", so another
    // value here makes receipts that belong to someone else.
    std::string uid = "user-1";
    std::string signingKey = kKey;
    std::vector<Json> receipts;  // {"id","payload","signature"}
    std::vector<std::string> requestIds;
    int dropAnswers = 0;  // purchases taken but answered with nothing (a lost answer)
    int refuseWith = 0;   // status for the next purchase

    // Gives back the earlier receipt when the request id is known, or when the no-ads item is
    // already owned, whatever the request id. Otherwise it issues the next one, numbered from the
    // count so far: r1, then r2. This is what lets a repeated request end in one purchase.
    Json Receipt(const std::string& product, const std::string& request) {
        for (const Json& r : receipts) {
            const Json p = Json::parse(r["payload"].get<std::string>());
            if (p["request"] == request || (product == kNoAds && p["product"] == product)) return r;
        }
        const std::string id = "r" + std::to_string(receipts.size() + 1);
        const std::string payload =
            Json{{"receipt", id}, {"uid", uid}, {"product", product}, {"kind", product == kNoAds ? "non_consumable" : "consumable"},
                 {"price", "1.99"}, {"currency", "USD"}, {"request", request}, {"issued", 1}, {"mode", "sandbox"}}
                .dump();
        // The signature covers the exact text of the payload. That is why the payload travels as a
        // string inside the receipt: writing the JSON out again could change its bytes.
        receipts.push_back({{"id", id}, {"payload", payload}, {"signature", ReceiptSignature(signingKey, payload)}});
        return receipts.back();
    }

    HttpResponse Answer(const HttpRequest& request) {
        HttpResponse res;
        res.status = 200;
        if (request.url == "store/products") {
            res.body = Json{{"products",
                             {{{"id", kCoins}, {"kind", "consumable"}, {"price", "1.99"}, {"currency", "USD"}},
                              {{"id", kNoAds}, {"kind", "non_consumable"}, {"price", "2.99"}, {"currency", "USD"}}}}}
                           .dump();
        } else if (request.url == "store/purchases") {
            const Json body = Json::parse(request.body);
            // Noted before a refusal or a lost answer, so the tests can count attempts that gave
            // the client nothing.
            requestIds.push_back(body["request"]);
            if (refuseWith) {
                // Reading the status also clears it, so one purchase is refused and the next goes
                // through.
                res.status = std::exchange(refuseWith, 0);
                return res;
            }
            // The receipt is made before the answer can be dropped. A lost answer therefore leaves
            // a purchase that the service knows about and the client does not.
            const Json receipt = Receipt(body["product"], body["request"]);
            if (dropAnswers > 0) {
                --dropAnswers;
                return HttpResponse{0, "", "connection reset"};
            }
            res.body = Json{{"receipt", receipt}, {"new", true}}.dump();
        } else if (request.url == "store/receipts") {
            res.body = Json{{"receipts", receipts}}.dump();
        } else {
            res.status = 404;
        }
        return res;
    }
};

struct Listener : PurchaseListener {
    int initialized = 0, failedInit = 0;
    std::vector<std::string> delivered;  // product ids
    std::vector<std::string> receiptIds;
    std::vector<PurchaseFailureReason> failures;
    // Runs in the delivery: the coins it stands for.
    std::function<void(const Product&)> grant = [](const Product&) { Prefs::SetInt("Cash", Prefs::GetInt("Cash") + 1000); };
    void OnInitialized() override { ++initialized; }
    void OnInitializeFailed(InitializationFailureReason) override { ++failedInit; }
    void ProcessPurchase(const Product& product) override {
        // Recorded before the grant, so a delivery shows up even in tests that switch the grant
        // off.
        delivered.push_back(product.definition.id);
        receiptIds.push_back(product.transactionId);
        if (grant) grant(product);
    }
    void OnPurchaseFailed(const Product&, PurchaseFailureReason reason) override { failures.push_back(reason); }
};

class StorePurchasesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::SetRoots({kAssets});
        Scene::Clear();
        ASSERT_TRUE(Prefs::Open(dir_.File("prefs.sqlite")));
    }
    void TearDown() override {
        // The store goes first, then the queue is emptied while Prefs is still open. Posted
        // answers capture this fixture, so they must not be left to run after it is gone.
        store_.reset();
        Drain();
        Prefs::Close();
        Scene::Clear();
    }

    // A provider (again, as a new run does) over the same prefs, initialised.
    void Start() {
        // The old store was given the address of listener_, so it is destroyed before that object
        // is reset. The reset also sets the counters to zero, so a test sees just what happened
        // since the latest start.
        store_.reset();
        listener_ = Listener{};
        StorePurchasesOptions options;
        options.send = [this](HttpRequest request, bool, StorePurchasesOptions::Done done) {
            // The answer is worked out when the queue is drained, not inside send, so the client
            // gets it later, as from a real network. It goes through this to service_, so a test
            // can replace or change the service while the store is running.
            MainThreadQueue::Post([this, request, done] { done(service_.Answer(request)); });
        };
        options.receiptKey = kKey;
        options.currentUser = [] { return std::optional<std::string>("user-1"); };
        options.describe = [](const Product& p) {
            PurchaseSheetContent c;
            c.heading = "Shop";
            c.item = p.definition.id;
            c.buy = "Buy";
            c.cancel = "Cancel";
            return c;
        };
        store_ = std::make_unique<StorePurchases>(std::move(options));
        store_->Initialize({{kCoins, ProductType::Consumable}, {kNoAds, ProductType::NonConsumable}}, &listener_);
        // On return the catalogue has been answered, and so has a purchase left pending by an
        // earlier run.
        Drain();
    }
    static void Drain() {
        // A handled callback may post another one, so a single pass might not be enough. The fixed
        // count keeps a callback that posts itself again from hanging the test.
        for (int i = 0; i < 10; ++i) MainThreadQueue::Drain();
    }
    void Press(const char* button) {
        Node* node = Scene::Root().FindDescendant(button);
        // A fatal check in a helper leaves just the helper, so the calling test goes on after a
        // missing button.
        ASSERT_TRUE(node && node->activeInHierarchy()) << button << " is not on screen";
        node->GetComponent<Button>()->InvokeClick();
        Drain();
    }
    // Goes through the sheet as a player would: open it, let it appear, press the button and wait
    // for the result.
    void Buy(const char* product, const char* button = "StoreBuy") {
        store_->InitiatePurchase(product);
        Drain();
        Press(button);
    }
    int Cash() { return Prefs::GetInt("Cash"); }
    bool SheetShown() {
        Node* sheet = Scene::Root().Find("PurchaseSheet");
        // A closed sheet may remain in the scene as an inactive node, so finding it is not enough.
        return sheet && sheet->activeSelf();
    }

    PlatformTest::TempDir dir_;
    FakeStore service_;
    Listener listener_;
    std::unique_ptr<StorePurchases> store_;
};

TEST_F(StorePurchasesTest, ABoughtPackIsKeptWithItsGrantAndACancelChangesNothing) {
    Start();
    ASSERT_EQ(listener_.initialized, 1);
    const Product* coins = store_->FindProduct(kCoins);
    ASSERT_TRUE(coins && coins->availableToPurchase);
    EXPECT_EQ(coins->isoCurrencyCode, "USD");
    EXPECT_EQ(coins->localizedPriceString, "1.99");

    store_->InitiatePurchase(kCoins);
    Drain();
    ASSERT_TRUE(SheetShown());
    EXPECT_EQ(Scene::Root().FindDescendant("m_Price")->GetComponent<Text>()->text(), "USD 1.99");
    Press("StoreCancel");
    EXPECT_FALSE(SheetShown());
    EXPECT_EQ(listener_.failures, std::vector<PurchaseFailureReason>{PurchaseFailureReason::UserCancelled});
    EXPECT_TRUE(service_.requestIds.empty()) << "a cancel sends nothing";
    // Nothing was sent, so there must be nothing to ask for again at the next start.
    EXPECT_FALSE(Prefs::HasKey(ReceiptBook::kPendingKey));

    Buy(kCoins);
    EXPECT_FALSE(SheetShown());
    EXPECT_EQ(listener_.delivered, std::vector<std::string>{kCoins});
    EXPECT_EQ(listener_.receiptIds, std::vector<std::string>{"r1"});
    EXPECT_EQ(Cash(), 1000);
    // A new ReceiptBook shows what was stored in Prefs, not what the running store remembers.
    ASSERT_EQ(ReceiptBook(kKey).Receipts().size(), 1u);
    EXPECT_EQ(ReceiptBook(kKey).Receipts()[0].mode, "sandbox");
    EXPECT_FALSE(Prefs::HasKey(ReceiptBook::kPendingKey));
    EXPECT_FALSE(store_->FindProduct(kCoins)->hasReceipt) << "a coin pack is consumed";

    Buy(kNoAds);
    EXPECT_TRUE(store_->FindProduct(kNoAds)->hasReceipt);
    // Same prefs, new store and listener: ownership has to come from disk.
    Start();
    EXPECT_TRUE(store_->FindProduct(kNoAds)->hasReceipt) << "ownership is read from the kept receipt";
    EXPECT_TRUE(listener_.delivered.empty()) << "nothing is delivered again at the next start";
}

TEST_F(StorePurchasesTest, ALostAnswerIsAskedForAgainWithTheSameIdAndGrantedOnce) {
    Start();
    // The service issues r1 but its answer is lost, so the client must keep the request id and
    // must not grant yet.
    service_.dropAnswers = 1;
    Buy(kCoins);
    EXPECT_EQ(listener_.failures, std::vector<PurchaseFailureReason>{PurchaseFailureReason::Unknown});
    EXPECT_EQ(Cash(), 0);
    EXPECT_TRUE(ReceiptBook(kKey).Receipts().empty());
    // This key is what carries the purchase over to the next start.
    ASSERT_TRUE(Prefs::HasKey(ReceiptBook::kPendingKey));
    EXPECT_EQ(service_.receipts.size(), 1u) << "the service took it";

    Start();
    // One id from the first attempt and one from the retry. The service finds r1 by that id, so it
    // still holds one receipt while the client at last gets its 1000 coins.
    ASSERT_EQ(service_.requestIds.size(), 2u);
    EXPECT_EQ(service_.requestIds[0], service_.requestIds[1]) << "the retry asks for the same purchase";
    EXPECT_EQ(listener_.delivered, std::vector<std::string>{kCoins});
    EXPECT_EQ(Cash(), 1000);
    EXPECT_EQ(ReceiptBook(kKey).Receipts().size(), 1u);
    EXPECT_EQ(service_.receipts.size(), 1u) << "and nothing was bought twice";
    EXPECT_FALSE(Prefs::HasKey(ReceiptBook::kPendingKey));

    // A third start shows that the pending entry is really finished and grants nothing more.
    Start();
    EXPECT_TRUE(listener_.delivered.empty());
    EXPECT_EQ(Cash(), 1000);
}

TEST_F(StorePurchasesTest, AKeptPackAskedForAgainByADamagedStoreIsNotGrantedTwice) {
    Start();
    Buy(kCoins);
    ASSERT_EQ(Cash(), 1000);
    // The granted purchase is pending again, as a store pieced together from two copies could have it.
    Prefs::SetString(ReceiptBook::kPendingKey, Json{{"product", kCoins}, {"request", service_.requestIds.back()}}.dump());
    // Created after the first purchase, so the one error counted below belongs to the restart.
    PlatformTest::LogRecorder log;
    Start();
    ASSERT_EQ(service_.requestIds.size(), 2u) << "the pending purchase is asked for again";
    EXPECT_EQ(service_.requestIds[0], service_.requestIds[1]);
    // The service answers with r1 again, which is already in the book. The client drops the
    // pending entry without a delivery, so the coins stay at 1000.
    EXPECT_TRUE(listener_.delivered.empty());
    EXPECT_EQ(Cash(), 1000);
    EXPECT_FALSE(Prefs::HasKey(ReceiptBook::kPendingKey));
    EXPECT_EQ(ReceiptBook(kKey).Receipts().size(), 1u);
    EXPECT_EQ(log.Count(LogType::Error), 1u);
}

TEST_F(StorePurchasesTest, RefusedAndForgedReceiptsGrantNothing) {
    Start();
    struct Case {
        const char* why;
        std::function<void()> arrange;
        PurchaseFailureReason reason;
    };
    const std::vector<Case> cases{
        {"a refusal", [this] { service_.refuseWith = 404; }, PurchaseFailureReason::ProductUnavailable},
        {"signed with another key", [this] { service_.signingKey = "some-other-key"; }, PurchaseFailureReason::SignatureInvalid},
        {"for another user", [this] { service_.uid = "user-2"; }, PurchaseFailureReason::SignatureInvalid},
    };
    for (const Case& c : cases) {
        // Each case starts with no earlier receipts and the default key and user; the receipt is
        // then signed with whatever the case arranged.
        service_ = FakeStore{};
        listener_.failures.clear();
        c.arrange();
        PlatformTest::LogRecorder log;
        Buy(kCoins);
        EXPECT_EQ(listener_.failures, std::vector<PurchaseFailureReason>{c.reason}) << c.why;
        // A refusal or a bad receipt is a final answer, so the request is forgotten. A lost
        // answer, in contrast, keeps it pending.
        EXPECT_FALSE(Prefs::HasKey(ReceiptBook::kPendingKey)) << c.why;
    }
    EXPECT_EQ(Cash(), 0);
    EXPECT_TRUE(ReceiptBook(kKey).Receipts().empty());

    // A kept receipt changed on disk no longer counts.
    service_ = FakeStore{};
    Buy(kNoAds);
    std::string kept = Prefs::GetString(ReceiptBook::kReceiptsKey);
    // The new word has the same length and no quotes, so the text around it keeps its form and
    // just the signed content differs.
    kept.replace(kept.find("sandbox"), 7, "paid!!!");
    Prefs::SetString(ReceiptBook::kReceiptsKey, kept);
    PlatformTest::LogRecorder log;
    Start();
    EXPECT_FALSE(store_->FindProduct(kNoAds)->hasReceipt);
    EXPECT_EQ(log.Count(LogType::Error), 1u);
}

TEST_F(StorePurchasesTest, RestoreBringsBackOwnershipWithoutGrantingPacksAgain) {
    Start();
    Buy(kCoins);
    Buy(kNoAds);
    // The default grant adds 1000 for every delivery, the no-ads item included, so two purchases
    // make 2000.
    ASSERT_EQ(Cash(), 2000);
    // Removes the receipts but not the coins, so a repeated grant would be visible in the balance.
    Prefs::DeleteKey(ReceiptBook::kReceiptsKey);

    Start();
    // Ownership has no grant of its own here.
    listener_.grant = nullptr;
    EXPECT_FALSE(store_->FindProduct(kNoAds)->hasReceipt);
    bool restored = false;
    store_->RestoreTransactions([&restored](bool r) { restored = r; });
    Drain();
    EXPECT_TRUE(restored);
    EXPECT_TRUE(store_->FindProduct(kNoAds)->hasReceipt);
    // The service returns both receipts, but the coin pack is put in the book without a delivery.
    EXPECT_EQ(listener_.delivered, std::vector<std::string>{kNoAds}) << "the owned item comes back as a delivery";
    EXPECT_EQ(Cash(), 2000) << "the pack's coins were granted where it was bought";
    // Both are kept, the undelivered pack too, so a later restore finds nothing new.
    EXPECT_EQ(ReceiptBook(kKey).Receipts().size(), 2u);

    store_->RestoreTransactions([](bool) {});
    Drain();
    EXPECT_EQ(listener_.delivered.size(), 1u) << "a second restore finds everything kept";
}

TEST_F(StorePurchasesTest, WithoutTheReceiptKeyOrTheServiceTheStoreIsUnavailable) {
    // The first round has neither a way to send nor a receipt key; the second can reach the
    // service but still lacks the key. Both must end in one failed initialisation.
    for (const bool withService : {false, true}) {
        // Declared before the store, so it outlives the store that was given its address.
        Listener listener;
        StorePurchasesOptions options;
        if (withService) {
            options.send = [this](HttpRequest request, bool, StorePurchasesOptions::Done done) {
                MainThreadQueue::Post([this, request, done] { done(service_.Answer(request)); });
            };
        }
        StorePurchases store(std::move(options));
        store.Initialize({{kCoins, ProductType::Consumable}}, &listener);
        Drain();
        EXPECT_EQ(listener.failedInit, 1) << withService;
        EXPECT_EQ(listener.initialized, 0) << withService;
    }
}

} // namespace
