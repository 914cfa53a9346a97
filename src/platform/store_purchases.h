// Our own store (server/) as the purchase service.
//
// Initialisation reads the catalogue (GET store/products); a purchase shows
// the purchase sheet, and Buy sends POST store/purchases with a request id
// made once per purchase; the answer's receipt is checked (signature under
// the "store_receipt_key" setting, the signed-in user, the product and the
// request asked for) and kept in the key-value store in one transaction with
// what the listener grants for it. A request that got no answer stays
// pending and is sent again, with the same id, at the next initialisation,
// so it is granted exactly once whether or not the service had taken it.
// Restore reads GET store/receipts and keeps what is not kept here:
// non-consumables are owned again; consumables were granted where they were
// bought and grant nothing.
//
// Without the service (no answer to the catalogue) or without the receipt
// key, initialisation fails with PurchasingUnavailable. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http_client.h"
#include "platform/purchase_sheet.h"
#include "platform/purchases.h"
#include "platform/receipt_book.h"

namespace Platform {

struct StorePurchasesOptions {
    // Sends a request to the service (url relative to its root), with the
    // signed-in user's token when asUser; done runs on the main thread.
    using Done = std::function<void(const HttpResponse&)>;
    std::function<void(HttpRequest request, bool asUser, Done done)> send;
    std::string receiptKey;
    // The signed-in user, whom receipts must name.
    std::function<std::optional<std::string>()> currentUser;
    // The sheet's texts for a product.
    std::function<PurchaseSheetContent(const Product&)> describe;
};

class StorePurchases : public PurchaseService {
public:
    explicit StorePurchases(StorePurchasesOptions options);
    ~StorePurchases() override;

    void Initialize(const std::vector<ProductDefinition>& products, PurchaseListener* listener) override;
    const std::vector<Product>& products() const override { return products_; }
    void InitiatePurchase(const std::string& productId) override;
    bool SupportsRestore() const override { return true; }
    void RestoreTransactions(std::function<void(bool result)> done) override;

    PurchaseSheet& sheet() { return sheet_; }

private:
    void OnCatalogue(const std::vector<ProductDefinition>& wanted, const HttpResponse& response);
    void Send(const PendingPurchase& pending);
    void OnPurchaseAnswer(const PendingPurchase& pending, const HttpResponse& response, bool underWay);
    // The checked receipt of a purchase answer for `pending`, or none with *why set.
    std::optional<StoreReceipt> ReceiptFor(const PendingPurchase& pending, const std::string& answer, std::string* why) const;
    // Keeps the receipt and has the listener grant it, in one transaction.
    void Deliver(const StoreReceipt& receipt, bool clearPending);
    void Fail(const std::string& productId, PurchaseFailureReason reason);
    Product* Find(const std::string& productId);
    // Runs fn on the main thread next frame, unless the provider is gone.
    void Later(std::function<void()> fn);

    StorePurchasesOptions options_;
    ReceiptBook book_;
    PurchaseSheet sheet_;
    PurchaseListener* listener_ = nullptr;
    std::vector<Product> products_;
    bool busy_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace Platform
