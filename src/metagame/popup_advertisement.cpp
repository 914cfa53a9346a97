/*
 * Shows one advert and steers what surrounds it while it is open. SetView fills the widgets from
 * loose images and texts; SetCreative goes through it and then adds the image paths, the
 * visibility of the install button and the link behind event_right. Both rely on Bind having run,
 * since image pointers that are still null are skipped.
 */
#include "metagame/popup_advertisement.h"

#include "app/ad_manager.h"
#include "app/app_common.h"
#include "data/extension_method.h"
#include "metagame/optional_widgets.h"
#include "metagame/top_hud.h"
#include "platform/ad_creative.h"
#include "platform/image.h"
#include "platform/link_opener.h"
#include "platform/node.h"
#include "platform/text.h"

namespace MetaGame {

using VornUtil::ExtensionMethod;

namespace {
constexpr const char* kIcon = "texture/app_icon_share";
constexpr const char* kMark = "texture/icon_ad";
} // namespace

void PopupAdvertisement::Bind() {
    PopupConfirm::Bind();
    m_AdImage = FindUnder<Platform::Image>("m_AdImage");
    m_AdIcon = FindUnder<Platform::Image>("m_AdIcon");
    m_AdChoiceIcon = FindUnder<Platform::Image>("m_AdChoiceIcon");
    m_AdTitle = FindUnder<Platform::Text>("m_AdTitle");
    m_AdDescription = FindUnder<Platform::Text>("m_AdDescription");
    m_AdChoicesLabel = FindUnder<Platform::Text>("m_AdChoicesLabel");
    // Found by the name of its handler and kept as a node, so that SetCreative can show or hide
    // the whole button.
    m_InstallBtn = node()->FindDescendant("OnRight");
}

void PopupAdvertisement::OnEnable() {
    if (App::AppCommon* app = App::AppCommon::instance()) app->HideAdBanner();
    TopHud::Hide();
    OptionalWidgets::SetText(m_Title, ExtensionMethod::Locale("NATIVE_AD_TITLE"));
    OptionalWidgets::SetText(m_Label_BtnRight, ExtensionMethod::Locale("NATIVE_AD_LABEL_INSTALL"));
    OptionalWidgets::SetText(m_Label_BtnLeft, ExtensionMethod::Locale("NATIVE_AD_LABEL_REMOVE_AD"));
}

void PopupAdvertisement::SetView(const std::array<Platform::SpriteRef, 3>& images,
                                 const std::array<std::string, 3>& texts) {
    Platform::Image* targets[] = {m_AdImage, m_AdIcon, m_AdChoiceIcon};
    for (size_t i = 0; i < images.size(); ++i) {
        if (targets[i] && images[i]) targets[i]->SetSprite(images[i]);
    }
    OptionalWidgets::SetText(m_AdTitle, texts[0]);
    OptionalWidgets::SetText(m_AdDescription, texts[1]);
    OptionalWidgets::SetText(m_AdChoicesLabel, texts[2]);
}

void PopupAdvertisement::SetCreative(const Platform::AdCreative& creative) {
    // The icon and the mark are passed empty, so SetView leaves them alone and the paths below
    // supply them. A sprite already loaded takes precedence over the picture's path.
    SetView({creative.sprite, nullptr, nullptr}, {creative.title, creative.text, App::AdManager::CurrentTexts().advert});
    // A picture still to be read from the resources.
    if (m_AdImage && !creative.sprite && !creative.picture.empty()) m_AdImage->SetSpritePath(creative.picture);
    if (m_AdIcon) m_AdIcon->SetSpritePath(kIcon);
    if (m_AdChoiceIcon) m_AdChoiceIcon->SetSpritePath(kMark);
    // An advert without a link has nothing to open, so its button is hidden.
    OptionalWidgets::SetActive(m_InstallBtn, !creative.link.empty());
    // The link is copied into the callback, because the creative is only borrowed and may be gone
    // by the time of the click.
    event_right = [link = creative.link] { Platform::LinkOpener::Open(link); };
}

void PopupAdvertisement::OnRight() { PopupConfirm::OnRight(); }

void PopupAdvertisement::OnLeft() {
    PopupConfirm::OnLeft();
    App::AppCommon::InApp_BuyNoAds();
}

void PopupAdvertisement::OnClose() {
    PopupConfirm::OnClose();
    // Undoes the banner hiding of OnEnable; without an app instance both steps are skipped.
    if (App::AppCommon* app = App::AppCommon::instance()) {
        app->ShowTitle();
        app->ShowAdBanner();
    }
}

} // namespace MetaGame
