// PopupBuyItem: hints bought with coins, offered by the in-game hint button
// when no hint is left. Its OK button shows the price; a player short of
// coins is taken to the cash shop instead.
//
// Scene: scenes/popups_shop, node "PopupBuyItem". OnOk buys, OnClose closes.
#pragma once

#include "ui/popup_alert.h"

namespace MetaGame {

class PopupBuyItem : public PopupAlert {
public:
    static constexpr std::string_view kClassName = "PopupBuyItem";

    void OnOk() override;
    void OnClose() override;

protected:
    void OnEnable() override;

private:
    // What closing does besides leaving the stack: the close event, the HUD away.
    void Closed();
};

} // namespace MetaGame
