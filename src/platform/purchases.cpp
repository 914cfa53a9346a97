/*
 * Finds the current purchase provider, names the failure reasons, and implements the provider used
 * when there is no store. That provider calls back inside the call itself, not on a later frame,
 * so a caller must be ready for the answer before it calls Initialize or RestoreTransactions.
 */
#include "platform/purchases.h"

#include "platform/service_slot.h"

namespace Platform {

using PurchaseSlot = ServiceSlot<PurchaseService, UnavailablePurchases>;
PurchaseService& PurchaseService::Current() { return PurchaseSlot::Get(); }
void PurchaseService::SetCurrent(PurchaseService* provider) { PurchaseSlot::Set(provider); }

const char* InitializationFailureReasonName(InitializationFailureReason reason) {
    switch (reason) {
    case InitializationFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case InitializationFailureReason::NoProductsAvailable: return "NoProductsAvailable";
    case InitializationFailureReason::AppNotKnown: return "AppNotKnown";
    }
    // Reached only by a value outside the enumerators.
    return "PurchasingUnavailable";
}

const char* PurchaseFailureReasonName(PurchaseFailureReason reason) {
    switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled: return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
    case PurchaseFailureReason::Unknown: return "Unknown";
    }
    return "Unknown";
}

// A linear search whose result points into the provider's own list, so it is valid only until that
// list changes. Ids are compared exactly, and the first match wins if an id occurs twice.
const Product* PurchaseService::FindProduct(const std::string& productId) const {
    for (const Product& p : products()) {
        if (p.definition.id == productId) return &p;
    }
    return nullptr;
}

void UnavailablePurchases::Initialize(const std::vector<ProductDefinition>&, PurchaseListener* listener) {
    // OnInitializeFailed has already run when Initialize returns, and the product list stays
    // empty, so FindProduct then returns null for any id.
    if (listener) listener->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable);
}

void UnavailablePurchases::RestoreTransactions(std::function<void(bool result)> done) {
    if (done) done(false);
}

} // namespace Platform
