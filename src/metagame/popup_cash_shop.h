// PopupCashShop: the coin shop. Two coin packs sold through the store and,
// once a day of the month, coins for watching a rewarded advert. While the
// store is not ready (no store configured, or it failed to start) only the
// advert offer shows, with a line saying the store is unavailable.
//
// Scene: scenes/popups_shop, node "PopupCashShop". Pack 1's button is
// OnRight, pack 2's OnLeft, the advert offer's OnAds; the popup's own node is
// the background that RefreshUI resizes.
#pragma once

#include "ui/popup_confirm.h"

namespace MetaGame {

class PopupCashShop : public PopupConfirm {
public:
    static constexpr std::string_view kClassName = "PopupCashShop";

    // Background heights: offer and packs, packs alone, the offer alone.
    static constexpr float kWidth = 580, kFullHeight = 730, kPacksHeight = 550, kOfferOnlyHeight = 450;

    Platform::Node* m_Bg = nullptr;
    Platform::Text* m_AdLabel = nullptr;
    Platform::Text* m_Cash_0 = nullptr;
    Platform::Node* m_Item_0 = nullptr;
    Platform::Node* m_Item_1 = nullptr;
    Platform::Node* m_Item_2 = nullptr;
    Platform::Text* m_Price_1 = nullptr;
    Platform::Text* m_Price_2 = nullptr;
    // The coins of each pack, and the line shown while the store is unavailable.
    Platform::Text* m_Coins_1 = nullptr;
    Platform::Text* m_Coins_2 = nullptr;
    Platform::Text* m_StoreUnavailable = nullptr;

    void RefreshUI();
    void OnAds();
    // Pack 1.
    void OnRight() override;
    // Pack 2.
    void OnLeft() override;
    void OnClose() override;

    void Bind() override;

protected:
    void OnEnable() override;
};

} // namespace MetaGame
