/*
 * Offers the removal of adverts, with the right button starting the purchase and the left one the
 * restore; OnEnable writes the texts and the price.
 */
#include "metagame/popup_no_ads.h"

#include "app/app_common.h"
#include "data/extension_method.h"
#include "metagame/shop_prices.h"
#include "platform/text.h"

namespace MetaGame {

using VornUtil::ExtensionMethod;

void PopupNoAds::OnEnable() {
    if (m_Title) m_Title->SetText(ExtensionMethod::Locale("PHURCHASE_TITLE"));
    if (m_Contents) m_Contents->SetText(ExtensionMethod::Locale("NOADS_CONTENTS"));
    if (m_Label_BtnRight) m_Label_BtnRight->SetText(ShopPrices::NoAds());
    if (m_Label_BtnLeft) m_Label_BtnLeft->SetText(ExtensionMethod::Locale("OPTION_RESTORE"));
}

// The base handler runs before the purchase starts, and OnLeft keeps the same order.
void PopupNoAds::OnRight() {
    PopupConfirm::OnRight();
    App::AppCommon::InApp_BuyNoAds();
}

void PopupNoAds::OnLeft() {
    PopupConfirm::OnLeft();
    App::AppCommon::InApp_Restore();
}

} // namespace MetaGame
