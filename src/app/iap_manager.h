// IapManager: the purchase service as the app uses it. It registers the
// products, starts purchases and restores, reads prices and ownership, and
// turns the service's notifications into one boolean callback per
// operation. Static operations on the one manager Init creates. Main thread only.
//
// Every callback is called at most once. A delivered purchase is granted by
// the product the store delivered (SetGrant), inside the store's transaction
// that keeps its receipt, whether or not a purchase of it is under way: a
// purchase left pending in an earlier run and delivered at initialisation is
// granted then, exactly once. The purchase callback of that product then
// hears true; a delivery of another product never reaches it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/purchases.h"

namespace App {

class IapManager : public Platform::PurchaseListener {
public:
    using CALLBACK_BOOLEAN = std::function<void(bool result)>;

    static inline IapManager* singleton = nullptr;

    // Registers initCallback; unless the service is already initialised,
    // configures the products and starts it. The callback hears true when the
    // service reports itself initialised, false when it failed (final for the run).
    static void Init(CALLBACK_BOOLEAN initCallback, const std::vector<std::string>& consumable,
                     const std::vector<std::string>& nonConsumable);
    static bool IsInitialized();
    // Why initialisation failed; none while it has not (yet).
    static std::optional<Platform::InitializationFailureReason> FailureReason();
    // Starts a purchase; purchaseCallback hears its outcome once.
    static void BuyProductID(const std::string& productId, CALLBACK_BOOLEAN purchaseCallback);
    static void RestorePurchases(CALLBACK_BOOLEAN restoreCallback);
    // Initialised, in the product list, and with a receipt.
    static bool HasProductID(const std::string& productId);
    // "<ISO currency code> <localised price>", or none while the store is not ready.
    static std::optional<std::string> GetProductPrice(const std::string& productId);
    // What a delivered purchase of productId grants (coins); runs in the
    // transaction that keeps its receipt. Products without one grant nothing
    // beyond their receipt (ownership).
    static void SetGrant(const std::string& productId, std::function<void()> grant);
    // Forgets the manager (tests).
    static void Reset();

    void OnInitialized() override;
    void OnInitializeFailed(Platform::InitializationFailureReason reason) override;
    void ProcessPurchase(const Platform::Product& product) override;
    void OnPurchaseFailed(const Platform::Product& product, Platform::PurchaseFailureReason reason) override;

private:
    static IapManager& Instance();
    static void SetSkipPauseAd(bool skip);
    // The purchase callback of that product, taken out (one-shot); none when there is none.
    CALLBACK_BOOLEAN TakePurchaseCallback(const std::string& productId);

    bool initialized_ = false;
    std::optional<Platform::InitializationFailureReason> failure_;
    CALLBACK_BOOLEAN _initCallback;
    std::map<std::string, CALLBACK_BOOLEAN> _purchaseCallback;
    CALLBACK_BOOLEAN _restoreCallback;
    std::map<std::string, std::function<void()>> grants_;
};

} // namespace App
