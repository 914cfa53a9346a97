// The purchase service: products by id and kind, initialisation with a
// listener that receives the four notifications, purchases, receipts,
// localised prices, and restore where the store has one.
//
// Listener calls run on the main thread. StorePurchases (store_purchases.h)
// is our own store's client; without it UnavailablePurchases stands in:
// initialisation fails at once with PurchasingUnavailable, so nothing can be
// bought and start-up goes on.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Platform {

enum class ProductType { Consumable, NonConsumable };

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
};

struct Product {
    ProductDefinition definition;
    std::string storeSpecificId;
    bool availableToPurchase = false;
    bool hasReceipt = false;
    double localizedPrice = 0;
    std::string isoCurrencyCode;
    std::string localizedPriceString;
    // Set on a delivered purchase: the id of its receipt.
    std::string transactionId;
};

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
const char* InitializationFailureReasonName(InitializationFailureReason reason);

enum class PurchaseFailureReason {
    PurchasingUnavailable, ExistingPurchasePending, ProductUnavailable, SignatureInvalid,
    UserCancelled, PaymentDeclined, DuplicateTransaction, Unknown,
};
const char* PurchaseFailureReasonName(PurchaseFailureReason reason);

class PurchaseListener {
public:
    virtual ~PurchaseListener() = default;
    virtual void OnInitialized() = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    // A purchase to process; the listener answers it as complete by returning.
    // It runs inside the store transaction that keeps the receipt, so what
    // the listener grants is kept together with the receipt or not at all.
    virtual void ProcessPurchase(const Product& product) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

class PurchaseService {
public:
    virtual ~PurchaseService() = default;
    // The listener must outlive the service's use of it.
    virtual void Initialize(const std::vector<ProductDefinition>& products, PurchaseListener* listener) = 0;
    // Empty before a successful initialisation.
    virtual const std::vector<Product>& products() const = 0;
    virtual void InitiatePurchase(const std::string& productId) = 0;
    // Restore of earlier transactions, on stores that have one.
    virtual bool SupportsRestore() const = 0;
    virtual void RestoreTransactions(std::function<void(bool result)> done) = 0;

    // The product of that id, or none.
    const Product* FindProduct(const std::string& productId) const;

    static PurchaseService& Current();
    static void SetCurrent(PurchaseService* provider);
};

class UnavailablePurchases : public PurchaseService {
public:
    void Initialize(const std::vector<ProductDefinition>& products, PurchaseListener* listener) override;
    const std::vector<Product>& products() const override { return products_; }
    void InitiatePurchase(const std::string&) override {}
    bool SupportsRestore() const override { return false; }
    void RestoreTransactions(std::function<void(bool result)> done) override;

private:
    std::vector<Product> products_;
};

} // namespace Platform
