// PopupAdvertisement: one advert in a dialog of its own (a native advert):
// its picture, icon and "AD" mark, title, line of text, an Install button
// (the opener's event) and the offer to remove adverts. While it shows, the
// banner and the HUD are away; closing it returns to the title with the banner.
//
// Scene: scenes/popups_shop, node "PopupAdvertisement". OnRight installs,
// OnLeft buys the ads removal, OnClose closes.
#pragma once

#include <array>
#include <string>

#include "platform/sprite.h"
#include "ui/popup_confirm.h"

namespace Platform {
class Image;
struct AdCreative;
} // namespace Platform

namespace MetaGame {

class PopupAdvertisement : public PopupConfirm {
public:
    static constexpr std::string_view kClassName = "PopupAdvertisement";

    Platform::Image* m_AdImage = nullptr;
    Platform::Image* m_AdIcon = nullptr;
    Platform::Image* m_AdChoiceIcon = nullptr;
    Platform::Text* m_AdTitle = nullptr;
    Platform::Text* m_AdDescription = nullptr;
    Platform::Text* m_AdChoicesLabel = nullptr;
    Platform::Node* m_InstallBtn = nullptr;

    // Images 0, 1, 2: the picture, the icon, the mark; texts 0, 1, 2: the
    // title, the description, the mark's label. An empty image keeps its picture.
    void SetView(const std::array<Platform::SpriteRef, 3>& images, const std::array<std::string, 3>& texts);
    // A house advert: its picture, title and line, our icon and the "AD"
    // mark; Install opens its link.
    void SetCreative(const Platform::AdCreative& creative);

    // Install: the opener's event.
    void OnRight() override;
    // Remove ads: the ads removal.
    void OnLeft() override;
    void OnClose() override;

    void Bind() override;

protected:
    void OnEnable() override;
};

} // namespace MetaGame
