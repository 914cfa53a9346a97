/*
 * Sells and restores products through IapManager and keeps the stored no-adverts setting in step
 * with it. Each request shows the loading cover, waits for the store's answer, then removes the
 * cover and tells the player the outcome in an alert.
 */
#include "app/app_common.h"

#include "app/iap_manager.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "platform/logger.h"

namespace App {

using Statics::Systems;
using VornUtil::ExtensionMethod;

// --- purchases ---

bool AppCommon::InApp_HasNoAds() { return IapManager::HasProductID(Systems::Get(Systems::ID::INAPP_ID_NO_ADS)); }

void AppCommon::CheckInApp() { SetIsNoADS(InApp_HasNoAds()); }

void AppCommon::InApp_Item(CALLBACK_BOOLEAN callback, const std::string& productID, const std::string& title) {
    AppCommon* app = instance();
    if (!app) return;
    if (!IapManager::IsInitialized()) {
        // A failed start is final for the run: say the store is not there
        // rather than that it is still loading.
        const char* contents = IapManager::FailureReason() ? "STORE_UNAVAILABLE" : "LOADING";
        app->ShowAlert(title, ExtensionMethod::Locale(contents), ExtensionMethod::Locale("PHURCHASE_CONFIRM"));
        return;
    }
    app->ShowLoading();
    Debug::Log("InApp_Item - " + productID);
    // The answer can come much later, so the lambda looks the instance up again. The caller's
    // callback is handed to the alert, not called here.
    IapManager::BuyProductID(productID, [callback, title](bool r) {
        AppCommon* app = instance();
        if (!app) return;
        app->HideLoading();
        app->ShowAlert(title, ExtensionMethod::Locale(r ? "PHURCHASE_SUCCESS" : "PHURCHASE_FAIL"),
                       ExtensionMethod::Locale("PHURCHASE_CONFIRM"), [callback, r] {
                           if (callback) callback(r);
                       });
    });
}

void AppCommon::InApp_BuyNoAds() {
    // The result is ignored on purpose: the setting follows what the store says is owned, so a
    // failed purchase cannot switch it on by itself.
    InApp_Item(
        [](bool) {
            SetIsNoADS(InApp_HasNoAds());
            if (AppCommon* app = instance()) app->OnBuyNoAds();
        },
        Systems::Get(Systems::ID::INAPP_ID_NO_ADS), ExtensionMethod::Locale("PHURCHASE_TITLE"));
}

void AppCommon::InApp_Restore() {
    AppCommon* app = instance();
    if (!app) return;
    app->ShowLoading();
    IapManager::RestorePurchases([](bool) {
        AppCommon* app = instance();
        if (!app) return;
        app->HideLoading();
        const bool unavailable = !IapManager::IsInitialized() && IapManager::FailureReason();
        // Ownership is tested first: a player who has the product sees success even if the store
        // failed to start.
        const char* contents = InApp_HasNoAds() ? "RESTROE_SUCCESS" : unavailable ? "STORE_UNAVAILABLE" : "RESTROE_FAIL";
        app->ShowAlert("", ExtensionMethod::Locale(contents), ExtensionMethod::Locale("PHURCHASE_CONFIRM"));
        app->CheckInApp();
    });
}

} // namespace App
