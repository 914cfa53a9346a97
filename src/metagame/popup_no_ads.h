// PopupNoAds: the offer to remove the adverts for good, with its price on
// the buy button and the restore of an earlier purchase beside it. Neither
// button closes it: a completed purchase closes the popup that offered it.
//
// Scene: scenes/popups_shop, node "PopupNoAds". OnRight buys, OnLeft restores.
#pragma once

#include "ui/popup_confirm.h"

namespace MetaGame {

class PopupNoAds : public PopupConfirm {
public:
    static constexpr std::string_view kClassName = "PopupNoAds";

    void OnRight() override;
    void OnLeft() override;

protected:
    void OnEnable() override;
};

} // namespace MetaGame
