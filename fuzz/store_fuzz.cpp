// libFuzzer target: the store client fed hostile data from both ends. The
// input is five parts split by lines of "@@": the kept receipts
// ("Store.receipts") and the unanswered purchase ("Store.pending") as the
// key-value store holds them, then the service's answers to the catalogue,
// to the purchase asked for again and to a restore. A signature of "*" is
// replaced by the real one, so that inputs get past the check to what the
// client does with a receipt it trusts.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/kv_store.h"
#include "platform/main_thread_queue.h"
#include "platform/receipt_book.h"
#include "platform/store_purchases.h"
#include "quiet_log.h"

namespace {

using Json = nlohmann::json;
using namespace Platform;

constexpr const char* kKey = "fuzz-receipt-key";
constexpr const char* kUser = "user-1";
constexpr const char* kCoins = "wordlace.coins.small";
constexpr const char* kNoAds = "wordlace.noads";

std::vector<std::string> Parts(std::string_view text, size_t count) {
    std::vector<std::string> parts;
    while (parts.size() + 1 < count) {
        const size_t at = text.find("\n@@\n");
        if (at == std::string_view::npos) break;
        parts.emplace_back(text.substr(0, at));
        text.remove_prefix(at + 4);
    }
    parts.emplace_back(text);
    parts.resize(count);
    return parts;
}

void SignPlaceholders(Json& value) {
    if (value.is_object()) {
        const auto payload = value.find("payload");
        const auto signature = value.find("signature");
        if (payload != value.end() && payload->is_string() && signature != value.end() && *signature == "*") {
            *signature = ReceiptSignature(kKey, payload->get<std::string>());
        }
    }
    if (value.is_structured()) {
        for (Json& item : value) SignPlaceholders(item);
    }
}

std::string Signed(const std::string& text) {
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) return text;
    SignPlaceholders(json);
    return json.dump();
}

struct Listener : PurchaseListener {
    std::vector<std::string> granted; // receipt ids of consumables
    void OnInitialized() override {}
    void OnInitializeFailed(InitializationFailureReason) override {}
    void ProcessPurchase(const Product& product) override {
        if (product.definition.id != kCoins && product.definition.id != kNoAds) __builtin_trap();
        if (product.transactionId.empty()) __builtin_trap();
        if (product.definition.type == ProductType::Consumable) granted.push_back(product.transactionId);
    }
    void OnPurchaseFailed(const Product&, PurchaseFailureReason) override {}
};

void Drain() {
    for (int i = 0; i < 8 && MainThreadQueue::Drain() > 0; ++i) {}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietGameLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = Parts(std::string_view(reinterpret_cast<const char*>(data), size), 5);
    Prefs::DeleteAll();
    if (!parts[0].empty()) Prefs::SetString(ReceiptBook::kReceiptsKey, Signed(parts[0]));
    if (!parts[1].empty()) Prefs::SetString(ReceiptBook::kPendingKey, parts[1]);

    // Consumables granted before this run: the kept receipts that check out.
    const ReceiptBook book(kKey);
    std::set<std::string> grantedBefore;
    for (const StoreReceipt& r : book.Receipts()) {
        if (r.kind == "consumable") grantedBefore.insert(r.id);
    }

    Listener listener;
    {
        StorePurchasesOptions options;
        options.send = [&parts](HttpRequest request, bool, StorePurchasesOptions::Done done) {
            HttpResponse response;
            response.status = 200;
            if (request.url == "store/products")
                response.body = parts[2];
            else if (request.url == "store/purchases")
                response.body = Signed(parts[3]);
            else if (request.url == "store/receipts")
                response.body = Signed(parts[4]);
            else
                response.status = 404;
            MainThreadQueue::Post([done, response] { done(response); });
        };
        options.receiptKey = kKey;
        options.currentUser = [] { return std::optional<std::string>(kUser); };
        StorePurchases store(std::move(options));
        store.Initialize({{kCoins, ProductType::Consumable}, {kNoAds, ProductType::NonConsumable}}, &listener);
        Drain();
        store.RestoreTransactions([](bool) {});
        Drain();
    }
    Drain();

    // A consumable is granted once: never again for a receipt granted before,
    // never twice in one run, and what was granted is kept.
    std::set<std::string> grantedNow;
    for (const std::string& id : listener.granted) {
        if (grantedBefore.count(id) || !grantedNow.insert(id).second) __builtin_trap();
        if (!book.Has(id)) __builtin_trap();
    }
    return 0;
}
