#include "app/wordlace.h"

#include <memory>

#include "app/iap_manager.h"
#include "app/title_screen.h"
#include "app/wordlace_detail.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "data/wl_user.h"
#include "platform/culture.h"
#include "ui/popup_manager.h"
#include "ui/sound_manager.h"

namespace App {

using Server::Static::GameSystems;
using Statics::Systems;
using VornUtil::ExtensionMethod;

namespace {

struct CoinPack {
    GameSystems::ID productId;
    GameSystems::ID coins;
    Wordlace::Analytics_Buy label;
};

constexpr CoinPack kSmallPack{GameSystems::ID::INAPP_ID_BUY_COIN_1, GameSystems::ID::INAPP_GET_COIN_1,
                              Wordlace::Analytics_Buy::small};
constexpr CoinPack kBigPack{GameSystems::ID::INAPP_ID_BUY_COIN_2, GameSystems::ID::INAPP_GET_COIN_2,
                            Wordlace::Analytics_Buy::big};

// A delivered pack: its coins, counted once, in the store's transaction
// with its receipt, whether or not the player is still looking.
void GrantPack(const CoinPack& pack) {
    const int amount = ExtensionMethod::IntValue(GameSystems::Get(pack.coins));
    WLUser::SetCash(WLUser::Cash() + amount);
    Wordlace::Analytics_CoinGetBuy(pack.label, amount);
    AppCommon::Analytics_EarnVirtualCurrency("CASH", amount);
    WLUser::SetPurchasedCount(WLUser::PurchasedCount() + 1);
}

void BuyPack(const CoinPack& pack) {
    AppCommon::InApp_Item(
        [](bool r) {
            if (r) SoundManager::PlayFX("bonus_coin_1", 0);
            if (TitleScreen* title = Wordlace::titleScreen()) title->ShowTopHud();
        },
        GameSystems::Get(pack.productId), ExtensionMethod::Locale("PHURCHASE_CASH_TITLE"));
}

} // namespace

// --- purchases ---

Platform::Routine Wordlace::Co_InitializeIap() {
    for (const CoinPack* pack : {&kSmallPack, &kBigPack}) {
        IapManager::SetGrant(GameSystems::Get(pack->productId), [pack] { GrantPack(*pack); });
    }
    auto waiting = std::make_shared<bool>(true);
    IapManager::Init(
        [this, waiting](bool result) {
            if (result) CheckInApp();
            *waiting = false;
        },
        {GameSystems::Get(kSmallPack.productId), GameSystems::Get(kBigPack.productId)},
        {Systems::Get(Systems::ID::INAPP_ID_NO_ADS)});
    // No time limit: without an answer the later steps never run.
    co_await detail::WhileSet(waiting);
}

void Wordlace::InApp_Item_1() { BuyPack(kSmallPack); }
void Wordlace::InApp_Item_2() { BuyPack(kBigPack); }

void Wordlace::CheckInApp() {
    AppCommon::CheckInApp();
    if (IsNoADS()) HideAdBanner();
    // The ads-removal button shows only while the store is ready and the ads are not removed.
    if (TitleScreen* title = titleScreen()) title->Refresh();
}

void Wordlace::OnBuyNoAds() {
    if (TitleScreen* title = titleScreen()) title->Refresh();
    if (IsNoADS()) {
        Analytics_NoAds(Analytics_UIFunnel::complete);
        HideAdBanner();
    }
    PopupManager::HidePopup();
}

} // namespace App
