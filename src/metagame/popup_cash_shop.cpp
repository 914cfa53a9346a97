/*
 * Offers two coin packs and a paid advert, with a layout that follows what can be had at the
 * moment. OnEnable requests a video, fills the texts and calls RefreshUI, which picks the visible
 * rows and the background height. The pack buttons pass the purchase on to App::Wordlace, while
 * the advert's coins are added here, in the callback of the video. That callback stores the time
 * before it calls RefreshUI again, so with the store ready the offer disappears at once.
 */
#include "metagame/popup_cash_shop.h"

#include "app/iap_manager.h"
#include "app/wordlace.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "data/wl_user.h"
#include "metagame/popup_buy_item.h"
#include "metagame/popup_message_box.h"
#include "metagame/popup_reward_alert.h"
#include "metagame/shop_prices.h"
#include "metagame/optional_widgets.h"
#include "metagame/top_hud.h"
#include "platform/culture.h"
#include "platform/local_clock.h"
#include "platform/node.h"
#include "platform/text.h"
#include "ui/popup_manager.h"

namespace MetaGame {

using Server::Static::GameSystems;
using VornUtil::ExtensionMethod;

using namespace OptionalWidgets;

namespace {
int Amount(GameSystems::ID id) { return ExtensionMethod::IntValue(GameSystems::Get(id)); }
} // namespace

void PopupCashShop::Bind() {
    PopupConfirm::Bind();
    m_Bg = node();
    m_AdLabel = FindUnder<Platform::Text>("m_AdLabel");
    m_Cash_0 = FindUnder<Platform::Text>("m_Cash_0");
    m_Item_0 = node()->FindDescendant("m_Item_0");
    m_Item_1 = node()->FindDescendant("m_Item_1");
    m_Item_2 = node()->FindDescendant("m_Item_2");
    m_Price_1 = FindUnder<Platform::Text>("m_Price_1");
    m_Price_2 = FindUnder<Platform::Text>("m_Price_2");
    m_Coins_1 = FindUnder<Platform::Text>("m_Coins_1");
    m_Coins_2 = FindUnder<Platform::Text>("m_Coins_2");
    m_StoreUnavailable = FindUnder<Platform::Text>("m_StoreUnavailable");
    OnButton("OnAds", [this] { OnAds(); });
}

void PopupCashShop::OnEnable() {
    // Requested on opening, so that the video can load before the player asks for it.
    if (App::AppCommon* app = App::AppCommon::instance()) app->RequestRewardAd();
    SetText(m_Title, ExtensionMethod::Locale("PHURCHASE_CASH_TITLE"));
    SetText(m_Price_1, ShopPrices::CoinPack1());
    SetText(m_Price_2, ShopPrices::CoinPack2());
    // Grouped as the purchase sheet writes them ("x1,000").
    SetText(m_Coins_1, "x" + Platform::Culture::FormatGrouped(Amount(GameSystems::ID::INAPP_GET_COIN_1)));
    SetText(m_Coins_2, "x" + Platform::Culture::FormatGrouped(Amount(GameSystems::ID::INAPP_GET_COIN_2)));
    SetText(m_StoreUnavailable, ExtensionMethod::Locale("SHOP_STORE_UNAVAILABLE"));
    TopHud::Show(0);
    RefreshUI();
}

void PopupCashShop::RefreshUI() {
    // These defaults are the layout without a store: the offer shows whatever the day, at height
    // 450. With a store the height is 730 with the offer and 550 without it.
    bool offer = true;
    float height = kOfferOnlyHeight;
    const bool store = App::IapManager::IsInitialized();
    if (store) {
        // Only the day of the month is compared: after an advert paid on the 14th the offer is
        // hidden for the rest of that day and is back on the 15th.
        offer = WLUser::LastShopAdsTime().day != Platform::LocalClock::Now().day;
        height = offer ? kFullHeight : kPacksHeight;
    }
    SetActive(m_Item_0, offer);
    SetActive(m_Item_1, store);
    SetActive(m_Item_2, store);
    // The text may be absent from the scene, so its node is asked for only when it was found.
    SetActive(m_StoreUnavailable ? m_StoreUnavailable->node() : nullptr, !store);
    if (m_Bg) m_Bg->SetSizeDelta({kWidth, height});
    if (offer) {
        SetText(m_Cash_0, ExtensionMethod::Locale("SHOP_SHOW_AD"));
        SetText(m_AdLabel, "x" + GameSystems::Get(GameSystems::ID::SHOP_AD_GET_COIN_0));
    }
}

void PopupCashShop::OnRight() {
    PopupConfirm::OnRight();
    App::Wordlace::InApp_Item_1();
}

void PopupCashShop::OnLeft() {
    PopupConfirm::OnLeft();
    App::Wordlace::InApp_Item_2();
}

void PopupCashShop::OnAds() {
    App::AppCommon* app = App::AppCommon::instance();
    if (!app) return;
    // The video of the shop's opening is spent after one show: a second try
    // (after closing one early) needs a new one; a loaded one is kept.
    app->RequestRewardAd();
    app->ShowRewardBasedVideo([this](bool rewarded) {
        // A video that was not watched to its end pays nothing; the offer stays.
        if (!rewarded) return;
        WLUser::SetLastShopAdsTime(Platform::LocalClock::Now());
        WLUser::SetRewardAdsCount(WLUser::RewardAdsCount() + 1);
        // Read once, so that the analytics, the alert and the balance use the same number; the
        // offer's label comes from the same setting.
        const int amount = Amount(GameSystems::ID::SHOP_AD_GET_COIN_0);
        App::Wordlace::Analytics_CoinGetAcquire(App::Wordlace::Analytics_Acquire::ads_shop, amount);
        if (auto* alert = PopupManager::ShowPopup<PopupRewardAlert>()) {
            alert->SetReward(RewardType::Coin, amount, false);
            SetText(alert->m_Title, ExtensionMethod::Locale("REWARD_TITLE"));
        }
        // Stands outside the check on the alert, so the coins are added even if no alert came up.
        WLUser::SetCash(WLUser::Cash() + amount);
        App::AppCommon::Analytics_EarnVirtualCurrency("CASH", amount);
        RefreshUI();
    });
}

void PopupCashShop::OnClose() {
    PopupConfirm::OnClose();
    // The coin count stays over the popups that cost or pay coins.
    Popup* current = PopupManager::GetCurrentPopup();
    // Looked up after the base class has handled the close, to judge by the popup that remains.
    // With none left, the casts of a null pointer give null and the HUD is hidden.
    const bool keepHud = dynamic_cast<PopupMessageBox*>(current) || dynamic_cast<PopupBuyItem*>(current) ||
                         dynamic_cast<PopupRewardAlert*>(current);
    if (!keepHud) TopHud::Hide();
}

} // namespace MetaGame
