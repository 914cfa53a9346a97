/*
 * Sells products through the online service and grants them only against receipts that book_ has
 * checked. Initialize fetches the catalogue and then asks again for a purchase left unanswered.
 * InitiatePurchase shows the sheet, stores the confirmed purchase as pending and sends it; the
 * answer goes through OnPurchaseAnswer and ReceiptFor to Deliver, which keeps the receipt and
 * tells the listener. RestoreTransactions feeds older receipts into the same Deliver. busy_ lets
 * one purchase run at a time, and the pending entry in book_ carries the request id over to a
 * later run.
 */
#include "platform/store_purchases.h"

#include <openssl/rand.h>

#include <nlohmann/json.hpp>

#include "platform/kv_store.h"
#include "platform/logger.h"
#include "platform/main_thread_queue.h"

namespace Platform {
namespace {

using Json = nlohmann::json;

std::string Member(const Json& object, const char* name) {
    const auto found = object.is_object() ? object.find(name) : object.end();
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// 16 random bytes as hex: one id per purchase, sent again on every retry.
std::string NewRequestId() {
    unsigned char bytes[16];
    // An empty id tells the caller that no random bytes were to be had; InitiatePurchase then
    // gives the purchase up.
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (const unsigned char b : bytes) {
        id += kHex[b >> 4];
        id += kHex[b & 0xf];
    }
    return id;
}

// Anything but "non_consumable", a missing kind included, counts as consumable.
ProductType KindOf(const std::string& kind) {
    return kind == "non_consumable" ? ProductType::NonConsumable : ProductType::Consumable;
}

PurchaseFailureReason ReasonOf(long status) {
    switch (status) {
    case 402: return PurchaseFailureReason::PaymentDeclined;
    case 404: return PurchaseFailureReason::ProductUnavailable;
    case 409: return PurchaseFailureReason::DuplicateTransaction;
    case 401:
    case 403:
    case 429:
    case 503: return PurchaseFailureReason::PurchasingUnavailable;
    default: return PurchaseFailureReason::Unknown;
    }
}

HttpRequest Request(const char* method, const char* url, std::string body = {}) {
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.body = std::move(body);
    return request;
}

} // namespace

// book_ takes the key from options_, since options has been moved from; options_ therefore has to
// be declared first.
StorePurchases::StorePurchases(StorePurchasesOptions options)
    : options_(std::move(options)), book_(options_.receiptKey) {}

StorePurchases::~StorePurchases() { *alive_ = false; }

// Runs fn from the main thread queue, so the listener is not called back while Initialize or
// InitiatePurchase is still on the stack. The copied alive_ flag outlives the object and stops fn
// after its destruction.
void StorePurchases::Later(std::function<void()> fn) {
    MainThreadQueue::Post([alive = alive_, fn = std::move(fn)] {
        if (*alive) fn();
    });
}

// The pointer goes into products_ and is good only until OnCatalogue fills the vector anew.
Product* StorePurchases::Find(const std::string& productId) {
    for (Product& p : products_) {
        if (p.definition.id == productId) return &p;
    }
    return nullptr;
}

void StorePurchases::Initialize(const std::vector<ProductDefinition>& products, PurchaseListener* listener) {
    listener_ = listener;
    if (!options_.send) {
        Debug::LogWarning("The store is unavailable: no online service is configured (database_url)");
        Later([this] {
            if (listener_) listener_->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable);
        });
        return;
    }
    options_.send(Request("GET", "store/products"), false,
                  [this, products, alive = alive_](const HttpResponse& response) {
                      if (*alive) OnCatalogue(products, response);
                  });
}

void StorePurchases::OnCatalogue(const std::vector<ProductDefinition>& wanted, const HttpResponse& response) {
    // The false turns parse exceptions off: broken JSON gives a discarded value, which the
    // is_object check below catches.
    const Json body = response.ok() ? Json::parse(response.body, nullptr, false) : Json();
    if (!body.is_object() || !body.contains("products") || !body["products"].is_array()) {
        Debug::LogWarningf("The store's catalogue could not be read (status {}{}); the store is unavailable",
                           response.status, response.error.empty() ? "" : ", " + response.error);
        if (listener_) listener_->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable);
        return;
    }
    if (options_.receiptKey.empty()) {
        // Receipts could not be checked, so nothing could be granted.
        Debug::LogWarning("The store is unavailable: the setting store_receipt_key is not set");
        if (listener_) listener_->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable);
        return;
    }
    std::vector<StoreReceipt> kept = book_.Receipts();
    products_.clear();
    bool any = false;
    for (const ProductDefinition& definition : wanted) {
        Product product;
        product.definition = definition;
        product.storeSpecificId = definition.id;
        for (const Json& item : body["products"]) {
            if (Member(item, "id") != definition.id) continue;
            // Left before availableToPurchase is set, because the two kinds are granted under
            // different rules in Deliver.
            if (KindOf(Member(item, "kind")) != definition.type) {
                Debug::LogErrorf("CRITICAL_ERROR The store sells '{}' as another kind of product; it is not offered",
                                 definition.id);
                break;
            }
            product.availableToPurchase = true;
            product.isoCurrencyCode = Member(item, "currency");
            product.localizedPriceString = Member(item, "price");
            try {
                // std::stod throws on a price without a leading number, such as "free"; the
                // product stays on offer with its text and a numeric price of 0.
                product.localizedPrice = std::stod(product.localizedPriceString);
            } catch (const std::exception&) {
                product.localizedPrice = 0;
            }
        }
        // Ownership is taken from the kept receipts, so it is known here without a restore.
        // Consumables are skipped: a past receipt says nothing about owning one now.
        if (definition.type == ProductType::NonConsumable) {
            for (const StoreReceipt& r : kept) {
                if (r.product == definition.id) product.hasReceipt = true;
            }
        }
        any = any || product.availableToPurchase;
        products_.push_back(std::move(product));
    }
    if (!any) {
        Debug::LogWarning("The store's catalogue holds none of the game's products");
        if (listener_) listener_->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable);
        return;
    }
    // The listener may start a purchase from inside this call. InitiatePurchase then sends a
    // pending one itself and sets busy_, so the busy_ test below keeps it from being sent twice.
    if (listener_) listener_->OnInitialized();
    // A purchase left without an answer in an earlier run is asked for again.
    if (const std::optional<PendingPurchase> pending = book_.Pending(); pending && !busy_) {
        Debug::Logf("A purchase of '{}' had no answer; asking the store again", pending->product);
        busy_ = true;
        Send(*pending);
    }
}

// A call that is turned away fails through Later, after this function has returned. An accepted
// one only opens the sheet; nothing is sent until the first callback, the player's confirmation,
// runs.
void StorePurchases::InitiatePurchase(const std::string& productId) {
    Product* product = Find(productId);
    if (!product || !product->availableToPurchase) {
        Later([this, productId] { Fail(productId, PurchaseFailureReason::ProductUnavailable); });
        return;
    }
    const std::optional<PendingPurchase> pending = book_.Pending();
    if (busy_ || pending) {
        // The unanswered one goes first; it is granted when its answer comes.
        if (!busy_) {
            busy_ = true;
            Send(*pending);
        }
        // The new purchase is not queued: the caller has to start it again once the old one is
        // settled.
        Later([this, productId] { Fail(productId, PurchaseFailureReason::ExistingPurchasePending); });
        return;
    }
    busy_ = true;
    PurchaseSheetContent content;
    if (options_.describe) content = options_.describe(*product);
    // Gives for example "USD 4.99" when describe is not set or left the price empty.
    if (content.price.empty()) content.price = product->isoCurrencyCode + " " + product->localizedPriceString;
    sheet_.Show(
        content,
        [this, productId] {
            const PendingPurchase pending{productId, NewRequestId()};
            // Without an id a retry could not be told from a second purchase.
            if (pending.request.empty()) {
                sheet_.Hide();
                busy_ = false;
                Fail(productId, PurchaseFailureReason::Unknown);
                return;
            }
            // Kept before it is sent: a lost answer is asked for again with the same id.
            book_.SetPending(pending);
            // The sheet stays up until the answer, and Send reads that to know that the player is
            // waiting.
            sheet_.SetBusy(true);
            Send(pending);
        },
        [this, productId] {
            sheet_.Hide();
            busy_ = false;
            Fail(productId, PurchaseFailureReason::UserCancelled);
        });
}

void StorePurchases::Send(const PendingPurchase& pending) {
    // Taken now because OnPurchaseAnswer hides the sheet before it decides. It is false for a
    // purchase asked for again at start, whose failure is then not reported to the listener.
    const bool underWay = sheet_.IsShown();
    const std::string body = Json{{"product", pending.product}, {"request", pending.request}}.dump();
    options_.send(Request("POST", "store/purchases", body), true,
                  [this, pending, underWay, alive = alive_](const HttpResponse& response) {
                      if (*alive) OnPurchaseAnswer(pending, response, underWay);
                  });
}

// Gives the receipt only if book_ accepts payload and signature and it fits the signed-in user,
// the product and the request. With nobody signed in it is refused too. The reason is written
// through why, which must not be null.
std::optional<StoreReceipt> StorePurchases::ReceiptFor(const PendingPurchase& pending, const std::string& answer,
                                                       std::string* why) const {
    const Json body = Json::parse(answer, nullptr, false);
    const Json receipt = body.is_object() && body.contains("receipt") ? body["receipt"] : Json();
    std::optional<StoreReceipt> checked = book_.Check(Member(receipt, "payload"), Member(receipt, "signature"), why);
    if (!checked) return std::nullopt;
    const std::optional<std::string> user = options_.currentUser ? options_.currentUser() : std::nullopt;
    if (!user || checked->uid != *user) {
        *why = "it names another user";
    } else if (checked->product != pending.product) {
        *why = "it is for another product";
    } else if (checked->request != pending.request && checked->kind != "non_consumable") {
        // An owned non-consumable answers its first receipt; anything else must be this request's.
        *why = "it answers another request";
    } else {
        return checked;
    }
    return std::nullopt;
}

// No answer keeps the pending entry for another try with the same id; any answer ends it, be it a
// refusal, a bad receipt or a delivery.
void StorePurchases::OnPurchaseAnswer(const PendingPurchase& pending, const HttpResponse& response, bool underWay) {
    sheet_.Hide();
    busy_ = false;
    if (response.status == 0) {
        // The service may or may not have taken it: ask again, same id, at the next start.
        Debug::LogWarningf("The store did not answer the purchase of '{}'; it is asked for again at the next start",
                           pending.product);
        // The listener hears of a failure now, yet the entry stays: a later answer can still grant
        // the product through ProcessPurchase.
        if (underWay) Fail(pending.product, PurchaseFailureReason::Unknown);
        return;
    }
    if (!response.ok()) {
        book_.ClearPending();
        Debug::LogWarningf("The store refused the purchase of '{}' (status {})", pending.product, response.status);
        if (underWay) Fail(pending.product, ReasonOf(response.status));
        return;
    }
    std::string why;
    const std::optional<StoreReceipt> receipt = ReceiptFor(pending, response.body, &why);
    if (!receipt) {
        book_.ClearPending();
        Debug::LogErrorf("CRITICAL_ERROR The store's receipt for '{}' is refused: {}", pending.product, why);
        if (underWay) Fail(pending.product, PurchaseFailureReason::SignatureInvalid);
        return;
    }
    // true leaves clearing the pending entry to Deliver, so that it happens together with the
    // grant.
    Deliver(*receipt, true);
}

void StorePurchases::Deliver(const StoreReceipt& receipt, bool clearPending) {
    Product* product = Find(receipt.product);
    if (!product) {
        Debug::LogErrorf("CRITICAL_ERROR A receipt for '{}', which the game does not sell, is not kept", receipt.product);
        if (clearPending) book_.ClearPending();
        return;
    }
    // Only consumables are turned away here; an owned non-consumable may answer with its first
    // receipt and is then delivered again.
    if (product->definition.type == ProductType::Consumable && book_.Has(receipt.id)) {
        // Granted when it was kept; only a damaged store asks for it again.
        Debug::LogErrorf("CRITICAL_ERROR The receipt {} for '{}' was granted already; it is not granted again",
                         receipt.id, receipt.product);
        if (clearPending) book_.ClearPending();
        return;
    }
    // Lives to the end of the function, so it spans the receipt, the pending entry and the
    // listener's grant. Were a consumable's receipt kept without the grant, the Has check above
    // would turn it away on the next try.
    Prefs::Transaction together;
    book_.Keep(receipt);
    if (clearPending) book_.ClearPending();
    if (product->definition.type == ProductType::NonConsumable) product->hasReceipt = true;
    // Copied after hasReceipt is set, so the listener sees it; transactionId goes on the copy
    // only.
    Product delivered = *product;
    delivered.transactionId = receipt.id;
    if (listener_) listener_->ProcessPurchase(delivered);
}

void StorePurchases::Fail(const std::string& productId, PurchaseFailureReason reason) {
    Product failed;
    if (const Product* product = Find(productId)) failed = *product;
    else {
        failed.definition.id = productId;
        failed.storeSpecificId = productId;
    }
    if (listener_) listener_->OnPurchaseFailed(failed, reason);
}

void StorePurchases::RestoreTransactions(std::function<void(bool result)> done) {
    if (!options_.send) {
        Later([done] {
            if (done) done(false);
        });
        return;
    }
    options_.send(Request("GET", "store/receipts"), true, [this, done, alive = alive_](const HttpResponse& response) {
        // After destruction done is not called at all.
        if (!*alive) return;
        const Json body = response.ok() ? Json::parse(response.body, nullptr, false) : Json();
        if (!body.is_object() || !body.contains("receipts") || !body["receipts"].is_array()) {
            Debug::LogWarningf("The store's receipts could not be read (status {})", response.status);
            if (done) done(false);
            return;
        }
        // User and pending purchase are read once, before deliveries in the loop can clear the
        // pending entry.
        const std::optional<std::string> user = options_.currentUser ? options_.currentUser() : std::nullopt;
        const std::optional<PendingPurchase> pending = book_.Pending();
        for (const Json& item : body["receipts"]) {
            std::string why;
            const std::optional<StoreReceipt> receipt =
                book_.Check(Member(item, "payload"), Member(item, "signature"), &why);
            if (!receipt || !user || receipt->uid != *user) {
                Debug::LogErrorf("CRITICAL_ERROR A restored receipt is refused: {}", receipt ? "it names another user" : why);
                continue;
            }
            if (book_.Has(receipt->id)) continue;
            // A consumable is granted here only when it answers the pending request, whose own
            // answer was lost. Without that test a new install would grant old consumables again.
            const bool answersPending = pending && receipt->request == pending->request;
            if (answersPending || receipt->kind == "non_consumable") {
                Deliver(*receipt, answersPending);
            } else {
                // Granted on the install that bought it; kept so it is known.
                book_.Keep(*receipt);
            }
        }
        // True says that the list was read, even if single receipts in it were refused; the
        // deliveries have been made by now.
        if (done) done(true);
    });
}

} // namespace Platform
