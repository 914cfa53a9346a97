/*
 * Hands purchase requests to the platform service and turns its later answers into a true or false
 * for the caller. A request parks its callback in the manager before calling the service; the
 * listener methods take the callback out again and run it. Purchase callbacks are filed by product
 * id, while initialisation and restore have one slot each. Buying and restoring also raise
 * skipPauseAd on the application object and lower it with the outcome. Until initialisation has
 * succeeded, purchases and restores fail at once and price and ownership queries come back empty
 * or false.
 */
#include "app/iap_manager.h"

#include <fmt/format.h>

#include "app/app_common.h"
#include "platform/logger.h"

namespace App {
namespace {
// Holds the ownership, while singleton is the plain pointer to the same object. The two have to
// change together, as Instance and Reset do.
std::unique_ptr<IapManager>& Owned() {
    static std::unique_ptr<IapManager> manager;
    return manager;
}

Platform::PurchaseService& Service() { return Platform::PurchaseService::Current(); }

// Takes a one-shot callback out of its slot before calling it, so that it
// runs once even when it starts the same operation again.
template <typename F>
F Take(F& slot) {
    F taken = std::move(slot);
    // A moved-from std::function has no guaranteed content, so the slot is emptied explicitly to
    // make later tests of it reliable.
    slot = nullptr;
    return taken;
}
} // namespace

// Creates the manager on first need, so SetGrant or BuyProductID may come before Init.
IapManager& IapManager::Instance() {
    if (!singleton) {
        Owned() = std::make_unique<IapManager>();
        singleton = Owned().get();
    }
    return *singleton;
}

void IapManager::SetSkipPauseAd(bool skip) {
    if (AppCommon* app = AppCommon::instance()) app->skipPauseAd = skip;
}

void IapManager::Init(CALLBACK_BOOLEAN initCallback, const std::vector<std::string>& consumable,
                      const std::vector<std::string>& nonConsumable) {
    IapManager& manager = Instance();
    manager._initCallback = std::move(initCallback);
    if (manager.initialized_) return;
    std::vector<Platform::ProductDefinition> products;
    products.reserve(consumable.size() + nonConsumable.size());
    for (const std::string& id : consumable) products.push_back({id, Platform::ProductType::Consumable});
    for (const std::string& id : nonConsumable) products.push_back({id, Platform::ProductType::NonConsumable});
    // The callback is stored before this call, so an answer given from inside Initialize already
    // finds it.
    Service().Initialize(products, &manager);
}

// Reads singleton directly instead of calling Instance, so merely asking does not create a
// manager.
bool IapManager::IsInitialized() { return singleton && singleton->initialized_; }

std::optional<Platform::InitializationFailureReason> IapManager::FailureReason() {
    return singleton ? singleton->failure_ : std::nullopt;
}

void IapManager::BuyProductID(const std::string& productId, CALLBACK_BOOLEAN purchaseCallback) {
    IapManager& manager = Instance();
    SetSkipPauseAd(true);
    manager._purchaseCallback[productId] = std::move(purchaseCallback);
    // An uninitialised service and an unknown id both end as a null product, so one test below
    // covers both; only the log tells them apart.
    const Platform::Product* product = IsInitialized() ? Service().FindProduct(productId) : nullptr;
    if (product && product->availableToPurchase) {
        Debug::Log(fmt::format("Purchasing product asychronously: '{}'", product->definition.id));
        Service().InitiatePurchase(productId);
        return;
    }
    // Lowered before the callback runs, so a purchase begun inside the callback keeps the flag it
    // raises.
    SetSkipPauseAd(false);
    Debug::Log(IsInitialized()
                   ? "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase"
                   : "BuyProductID FAIL. Not initialized.");
    if (CALLBACK_BOOLEAN callback = manager.TakePurchaseCallback(productId)) callback(false);
}

void IapManager::RestorePurchases(CALLBACK_BOOLEAN restoreCallback) {
    IapManager& manager = Instance();
    manager._restoreCallback = std::move(restoreCallback);
    if (!IsInitialized()) {
        Debug::Log("RestorePurchases FAIL. Not initialized.");
        if (CALLBACK_BOOLEAN callback = Take(manager._restoreCallback)) callback(false);
        return;
    }
    SetSkipPauseAd(true);
    if (!Service().SupportsRestore()) {
        Debug::Log("RestorePurchases FAIL. Not supported on this platform. Current = LinuxPlayer");
        if (CALLBACK_BOOLEAN callback = Take(manager._restoreCallback)) callback(false);
        SetSkipPauseAd(false);
        return;
    }
    Debug::Log("RestorePurchases started ...");
    // The lambda captures no manager and looks singleton up when the answer arrives. After a Reset
    // with no new manager it skips the callback but still lowers the flag.
    Service().RestoreTransactions([](bool result) {
        Debug::Log(std::string("RestorePurchases continuing: ") + (result ? "True" : "False") +
                   ". If no further messages, no purchases available to restore.");
        if (singleton) {
            if (CALLBACK_BOOLEAN callback = Take(singleton->_restoreCallback)) callback(result);
        }
        SetSkipPauseAd(false);
    });
}

// False also means "not initialised yet", so a caller that must tell this from "not owned" has to
// ask IsInitialized first.
bool IapManager::HasProductID(const std::string& productId) {
    if (!IsInitialized()) return false;
    const Platform::Product* product = Service().FindProduct(productId);
    return product && product->hasReceipt;
}

std::optional<std::string> IapManager::GetProductPrice(const std::string& productId) {
    if (!IsInitialized()) {
        Debug::Log("m_StoreController == null");
        return std::nullopt;
    }
    if (Service().products().empty()) {
        Debug::Log("m_StoreController.products == null");
        return std::nullopt;
    }
    const Platform::Product* product = Service().FindProduct(productId);
    if (!product) return std::nullopt;
    Debug::Log(fmt::format("{}", product->localizedPrice));
    Debug::Log(product->isoCurrencyCode);
    Debug::Log(product->localizedPriceString);
    // With code "EUR" and price string "1.99" this gives "EUR 1.99". The numeric localizedPrice is
    // only logged.
    return product->isoCurrencyCode + " " + product->localizedPriceString;
}

// The grant is looked up at the moment of delivery, so it has to be registered before Init for
// purchases delivered during initialisation. Setting it again replaces the earlier one.
void IapManager::SetGrant(const std::string& productId, std::function<void()> grant) {
    Instance().grants_[productId] = std::move(grant);
}

void IapManager::Reset() {
    // Cleared first so that the pointer does not dangle while the manager is destroyed. Callbacks
    // still waiting are destroyed without being called.
    singleton = nullptr;
    Owned().reset();
}

IapManager::CALLBACK_BOOLEAN IapManager::TakePurchaseCallback(const std::string& productId) {
    const auto found = _purchaseCallback.find(productId);
    if (found == _purchaseCallback.end()) return nullptr;
    CALLBACK_BOOLEAN callback = std::move(found->second);
    // The entry is gone before the caller runs the callback, so a callback that buys the same
    // product again can file a new entry under that id.
    _purchaseCallback.erase(found);
    return callback;
}

void IapManager::OnInitialized() {
    Debug::Log("OnInitialized: PASS");
    // The state is updated before the callback runs, so the callback can already start a purchase
    // or read prices.
    initialized_ = true;
    failure_.reset();
    if (CALLBACK_BOOLEAN callback = Take(_initCallback)) callback(true);
}

void IapManager::OnInitializeFailed(Platform::InitializationFailureReason reason) {
    Debug::Log(std::string("OnInitializeFailed InitializationFailureReason:") +
               Platform::InitializationFailureReasonName(reason));
    // Recorded before the callback, which may ask FailureReason for the cause.
    failure_ = reason;
    if (CALLBACK_BOOLEAN callback = Take(_initCallback)) callback(false);
}

void IapManager::ProcessPurchase(const Platform::Product& product) {
    const std::string& id = product.definition.id;
    // The grant runs before the purchase callback, so that callback sees its effect. It stays
    // registered, so buying a consumable again grants again. The second test skips an empty
    // function, which would throw if called.
    if (const auto grant = grants_.find(id); grant != grants_.end() && grant->second) grant->second();
    CALLBACK_BOOLEAN callback = TakePurchaseCallback(id);
    if (!callback) {
        Debug::Logf("Purchase of '{}' (receipt {}) delivered with no purchase of it under way: granted by its id", id,
                    product.transactionId);
        return;
    }
    callback(true);
    SetSkipPauseAd(false);
}

void IapManager::OnPurchaseFailed(const Platform::Product& product, Platform::PurchaseFailureReason reason) {
    Debug::Logf("OnPurchaseFailed: FAIL. Product: '{}', PurchaseFailureReason: {}", product.storeSpecificId,
                Platform::PurchaseFailureReasonName(reason));
    // Callbacks are filed under definition.id, not under the storeSpecificId logged above, so the
    // lookup must use the former.
    if (CALLBACK_BOOLEAN callback = TakePurchaseCallback(product.definition.id)) callback(false);
    SetSkipPauseAd(false);
}

} // namespace App
