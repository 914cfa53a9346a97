// IapManager: the purchase service as the app uses it. It registers the
// products, turns the service's notifications into one boolean callback per
// operation and answers ownership questions. Static operations on the one
// manager Init creates. Main thread only.
//
// So far: initialisation and ownership; purchases, restore and prices join
// it with the shop.
#pragma once

#include <functional>
#include <memory>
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
    // Initialised, in the product list, and with a receipt.
    static bool HasProductID(const std::string& productId);
    // Forgets the manager (tests).
    static void Reset();

    void OnInitialized() override;
    void OnInitializeFailed(Platform::InitializationFailureReason reason) override;
    void ProcessPurchase(const Platform::Product& product) override;
    void OnPurchaseFailed(const Platform::Product& product, Platform::PurchaseFailureReason reason) override;

private:
    bool initialized_ = false;
    CALLBACK_BOOLEAN _initCallback;
};

} // namespace App
