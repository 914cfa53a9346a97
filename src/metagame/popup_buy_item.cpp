/*
 * Trades coins for hints at a price and count read from the game settings. OnEnable shows both
 * values, and OnOk reads them again, then either charges the player or opens the cash shop. A
 * purchase and a plain close both end in Closed.
 */
#include "metagame/popup_buy_item.h"

#include "app/wordlace.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "data/wl_user.h"
#include "metagame/popup_cash_shop.h"
#include "metagame/top_hud.h"
#include "platform/text.h"
#include "puzzle/ingame_ui_controller.h"
#include "ui/popup_manager.h"
#include "ui/sound_manager.h"
#include "ui/wl_sound_manager.h"

namespace MetaGame {

using Server::Static::GameSystems;
using VornUtil::ExtensionMethod;

void PopupBuyItem::OnEnable() {
    TopHud::Show(0);
    if (m_Title) m_Title->SetText(ExtensionMethod::Locale("BUY_HINT_TITLE"));
    if (m_Contents) m_Contents->SetText("x" + GameSystems::Get(GameSystems::ID::BUY_HINT_CNT));
    if (m_Label_BtnOK) m_Label_BtnOK->SetText(GameSystems::Get(GameSystems::ID::BUY_HINT_COST));
}

void PopupBuyItem::OnOk() {
    PopupAlert::OnOk();
    const int price = ExtensionMethod::IntValue(GameSystems::Get(GameSystems::ID::BUY_HINT_COST));
    const int count = ExtensionMethod::IntValue(GameSystems::Get(GameSystems::ID::BUY_HINT_CNT));
    // Exactly enough is enough: 100 coins at a price of 100 buy and leave 0. When short, the
    // return comes before any charge and skips Closed, so its HUD hiding does not run as the shop
    // opens.
    if (WLUser::Cash() < price) {
        PopupManager::ShowPopup<PopupCashShop>();
        return;
    }
    WLUser::SetCash(WLUser::Cash() - price);
    App::SoundManager::PlayFX(WLSoundManager::SFX_use_coin, 0);
    WLUser::SetHint(WLUser::Hint() + count);
    App::AppCommon::Analytics_SpendVirtualCurrency("CASH", price);
    App::AppCommon::Analytics_EarnVirtualCurrency("HINT", count);
    App::Wordlace::Analytics_PurchaseItemHint(App::Wordlace::SEASSON + WLUser::StageName);
    InGame::UIController::RefreshText();
    // OnOk has already taken this popup off the stack: a second close would
    // close whatever lies beneath it.
    Closed();
}

// Here the popup is taken off the stack explicitly, which OnOk must not repeat.
void PopupBuyItem::OnClose() {
    PopupManager::HidePopup();
    Closed();
}

void PopupBuyItem::Closed() {
    Fire(event_close);
    TopHud::Hide();
}

} // namespace MetaGame
