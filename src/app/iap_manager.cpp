#include "app/iap_manager.h"

#include "platform/logger.h"

namespace App {
namespace {
std::unique_ptr<IapManager>& Owned() {
    static std::unique_ptr<IapManager> manager;
    return manager;
}
} // namespace

void IapManager::Init(CALLBACK_BOOLEAN initCallback, const std::vector<std::string>& consumable,
                      const std::vector<std::string>& nonConsumable) {
    if (!singleton) {
        Owned() = std::make_unique<IapManager>();
        singleton = Owned().get();
    }
    singleton->_initCallback = std::move(initCallback);
    if (singleton->initialized_) return;
    std::vector<Platform::ProductDefinition> products;
    products.reserve(consumable.size() + nonConsumable.size());
    for (const std::string& id : consumable) products.push_back({id, Platform::ProductType::Consumable});
    for (const std::string& id : nonConsumable) products.push_back({id, Platform::ProductType::NonConsumable});
    Platform::PurchaseService::Current().Initialize(products, singleton);
}

bool IapManager::IsInitialized() { return singleton && singleton->initialized_; }

bool IapManager::HasProductID(const std::string& productId) {
    if (!IsInitialized()) return false;
    const Platform::Product* product = Platform::PurchaseService::Current().FindProduct(productId);
    return product && product->hasReceipt;
}

void IapManager::Reset() {
    singleton = nullptr;
    Owned().reset();
}

void IapManager::OnInitialized() {
    Debug::Log("OnInitialized: PASS");
    initialized_ = true;
    if (_initCallback) _initCallback(true);
}

void IapManager::OnInitializeFailed(Platform::InitializationFailureReason reason) {
    Debug::Log(std::string("OnInitializeFailed InitializationFailureReason:") +
               Platform::InitializationFailureReasonName(reason));
    if (_initCallback) _initCallback(false);
}

// No purchase flow is open yet: whatever the store delivers is answered as
// complete and grants nothing.
void IapManager::ProcessPurchase(const Platform::Product& product) {
    Debug::LogWarningf("Purchase of '{}' delivered with no purchase under way: nothing granted",
                       product.definition.id);
}

void IapManager::OnPurchaseFailed(const Platform::Product& product, Platform::PurchaseFailureReason reason) {
    Debug::Logf("OnPurchaseFailed: FAIL. Product: '{}', PurchaseFailureReason: {}", product.storeSpecificId,
                Platform::PurchaseFailureReasonName(reason));
}

} // namespace App
