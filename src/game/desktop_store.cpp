/*
 * Connects the platform's store to the game: it supplies the texts of the purchase sheet, the way
 * to the online service and the current user. The store itself sits in one static pointer, filled
 * by the install and emptied by the shutdown. Requests go to whichever online service is current
 * when they are sent, and if that is not the hosted kind the caller still gets an answer, one that
 * carries an error.
 */
#include "game/desktop_store.h"

#include <memory>

#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "platform/culture.h"
#include "platform/hosted_online_services.h"
#include "platform/main_thread_queue.h"
#include "platform/online_services.h"
#include "platform/settings.h"
#include "platform/store_purchases.h"

namespace App {
namespace {

using Server::Static::GameSystems;
using Statics::Systems;
using VornUtil::ExtensionMethod;

} // namespace

// The shop's title, the coins or the ads removal, the price, and that no
// money is taken in the sandbox.
Platform::PurchaseSheetContent DescribeForSheet(const Platform::Product& product) {
    Platform::PurchaseSheetContent content;
    const std::string& id = product.definition.id;
    // The product ids come from the game's data tables, so they are compared at run time and not
    // against constants.
    const bool noAds = id == Systems::Get(Systems::ID::INAPP_ID_NO_ADS);
    content.heading = Platform::Culture::ToUpper(ExtensionMethod::Locale(noAds ? "PHURCHASE_TITLE" : "PHURCHASE_CASH_TITLE"));
    if (noAds) {
        content.item = ExtensionMethod::Locale("NATIVE_AD_LABEL_REMOVE_AD");
        content.iconSprite = "texture/icon_noads";
    } else {
        // Only the first coin pack is recognised by its id. Every other product that is not the
        // ads removal is shown with the second pack's amount, so a third pack would need its own
        // case here.
        const bool small = id == GameSystems::Get(GameSystems::ID::INAPP_ID_BUY_COIN_1);
        const int coins = ExtensionMethod::IntValue(
            GameSystems::Get(small ? GameSystems::ID::INAPP_GET_COIN_1 : GameSystems::ID::INAPP_GET_COIN_2));
        content.item = "x" + Platform::Culture::FormatGrouped(coins);
        content.iconSprite = "texture/icon_coin";
    }
    // A currency code of "USD" and a price string of "0.99" show as "USD 0.99".
    content.price = product.isoCurrencyCode + " " + product.localizedPriceString;
    content.note = ExtensionMethod::Locale("STORE_SANDBOX_NOTE");
    content.buy = ExtensionMethod::Locale("STORE_BUY");
    content.cancel = ExtensionMethod::Locale("QUIT_CANCEL");
    return content;
}

namespace {

std::unique_ptr<Platform::StorePurchases>& Store() {
    static std::unique_ptr<Platform::StorePurchases> store;
    return store;
}

// To our own service when it is the one in use; otherwise no answer.
void Send(Platform::HttpRequest request, bool asUser, Platform::StorePurchasesOptions::Done done) {
    // The cast gives null for any other kind of service, such as the local test one, and the
    // request is then dropped in favour of the error answer below.
    if (auto* hosted = dynamic_cast<Platform::HostedOnlineServices*>(&Platform::OnlineServices::Current())) {
        hosted->Request(std::move(request), asUser, std::move(done));
        return;
    }
    // Posted to the queue and not called directly, so done does not run inside Send while its
    // caller is still at work.
    Platform::MainThreadQueue::Post([done = std::move(done)] {
        Platform::HttpResponse none;
        none.error = "no online service is configured (database_url)";
        if (done) done(none);
    });
}

} // namespace

void InstallDesktopStore() {
    std::unique_ptr<Platform::StorePurchases>& store = Store();
    if (store) return;
    Platform::StorePurchasesOptions options;
    options.send = Send;
    // Read once at install, so a changed setting takes effect only after the store is shut down
    // and installed again. The user id below is looked up at each call.
    options.receiptKey = Platform::Settings::GetOr("store_receipt_key", "");
    options.currentUser = [] { return Platform::OnlineServices::Current().CurrentUserId(); };
    options.describe = DescribeForSheet;
    store = std::make_unique<Platform::StorePurchases>(std::move(options));
    Platform::PurchaseService::SetCurrent(store.get());
}

void ShutDownDesktopStore() {
    if (!Store()) return;
    // The platform lets go of the pointer before the store it points to is destroyed.
    Platform::PurchaseService::SetCurrent(nullptr);
    Store().reset();
}

} // namespace App
