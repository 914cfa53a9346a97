/*
 * Connects the settings buttons to the sound manager, the app and the other popups, and keeps
 * labels and toggles in step with the stored settings. Refresh writes the texts in the current
 * language and ends in RefreshToggle, which sets the toggles from the settings. A press goes the
 * other way: Flip swaps the toggle's two nodes, and the state they then show is stored.
 */
#include "metagame/popup_option.h"

#include "app/app_common.h"
#include "data/extension_method.h"
#include "metagame/language_names.h"
#include "metagame/optional_widgets.h"
#include "metagame/title_ui_controller.h"
#include "platform/culture.h"
#include "platform/link_opener.h"
#include "platform/node.h"
#include "platform/share.h"
#include "platform/text.h"
#include "ui/popup_manager.h"
#include "ui/sound_manager.h"

namespace MetaGame {

using App::SoundManager;
using VornUtil::ExtensionMethod;

using OptionalWidgets::SetActive;
using OptionalWidgets::Shown;

namespace {
// The label, when there is one, reads the text of key.
void SetText(Platform::Text* label, const std::string& key) { OptionalWidgets::SetText(label, ExtensionMethod::Locale(key)); }
// Asked afresh at each use, since the sign-in can change while the popup is open.
bool SignedIn() { return Platform::GameServices::Current().IsSignedIn(); }
} // namespace

// Nodes and buttons are found by name, so a name changed in the scene has to change here as well.
void PopupOption::Bind() {
    Popup::Bind();
    m_Sfx_On = node()->FindDescendant("m_Sfx_On");
    m_Sfx_Off = node()->FindDescendant("m_Sfx_Off");
    m_Bgm_On = node()->FindDescendant("m_Bgm_On");
    m_Bgm_Off = node()->FindDescendant("m_Bgm_Off");
    m_Contrast_On = node()->FindDescendant("m_Contrast_On");
    m_Contrast_Off = node()->FindDescendant("m_Contrast_Off");
    m_LargeText_On = node()->FindDescendant("m_LargeText_On");
    m_LargeText_Off = node()->FindDescendant("m_LargeText_Off");
    m_Music = FindUnder<Platform::Text>("m_Music");
    m_Sound = FindUnder<Platform::Text>("m_Sound");
    m_Language = FindUnder<Platform::Text>("m_Language");
    m_Restore = FindUnder<Platform::Text>("m_Restore");
    m_Rate = FindUnder<Platform::Text>("m_Rate");
    m_Contact = FindUnder<Platform::Text>("m_Contact");
    m_Login = FindUnder<Platform::Text>("m_Login");
    m_Account = FindUnder<Platform::Text>("m_Account");
    m_LanguageCaption = FindUnder<Platform::Text>("m_LanguageCaption");
    m_HighContrast = FindUnder<Platform::Text>("m_HighContrast");
    m_LargeText = FindUnder<Platform::Text>("m_LargeText");
    OnButton("OnBGM", [this] { OnBGM(); });
    OnButton("OnSFX", [this] { OnSFX(); });
    OnButton("OnHighContrast", [this] { OnHighContrast(); });
    OnButton("OnLargeText", [this] { OnLargeText(); });
    OnButton("OnLanguage", [this] { OnLanguage(); });
    OnButton("OnContact", [this] { OnContact(); });
    OnButton("OnRestore", [this] { OnRestore(); });
    OnButton("OnRate", [this] { OnRate(); });
    OnButton("OnLogin", [this] { OnLogin(); });
    OnButton("OnAccount", [this] { OnAccount(); });
}

void PopupOption::OnEnable() { Refresh(); }

// Also called by PopupLanguage when it closes, which is how these texts change language while the
// popup stays open.
void PopupOption::Refresh() {
    if (m_Title) m_Title->SetText(Platform::Culture::ToUpper(ExtensionMethod::Locale("OPTION_TITLE")));
    SetText(m_Rate, "OPTION_RATE");
    SetText(m_Restore, "OPTION_RESTORE");
    SetText(m_Contact, "OPTION_CONTACT");
    // A first text only; RefreshToggle below replaces it according to the sign-in state.
    SetText(m_Login, "OPTION_LOGIN");
    SetText(m_Sound, "OPTION_SFX");
    SetText(m_Music, "OPTION_BGM");
    SetText(m_Account, "ACCOUNT_TITLE");
    SetText(m_LanguageCaption, "LANGUAGE_TITLE");
    SetText(m_HighContrast, "OPTION_HIGH_CONTRAST");
    SetText(m_LargeText, "OPTION_LARGE_TEXT");
    RefreshToggle();
}

// Sets one node of each pair from its setting and the other as its opposite, then colours the
// labels. The colours come last because Recolour reads the "on" nodes.
void PopupOption::RefreshToggle() {
    if (m_Login) SetText(m_Login, SignedIn() ? "OPTION_LOGOUT" : "OPTION_LOGIN");
    // The sound settings store "muted", so here the "off" node follows the setting and the "on"
    // node is derived, the reverse of the accessibility toggles.
    SetActive(m_Bgm_Off, SoundManager::IsMuteBGM());
    SetActive(m_Bgm_On, !Shown(m_Bgm_Off));
    SetActive(m_Sfx_Off, SoundManager::IsMuteSFX());
    SetActive(m_Sfx_On, !Shown(m_Sfx_Off));
    Recolour(m_Sound, m_Sfx_On);
    Recolour(m_Music, m_Bgm_On);
    // The accessibility toggles show "on" for a look that is on.
    SetActive(m_Contrast_On, App::AppCommon::HighContrast());
    SetActive(m_Contrast_Off, !Shown(m_Contrast_On));
    SetActive(m_LargeText_On, App::AppCommon::LargeText());
    SetActive(m_LargeText_Off, !Shown(m_LargeText_On));
    Recolour(m_HighContrast, m_Contrast_On);
    Recolour(m_LargeText, m_LargeText_On);
    if (m_Language) {
        const std::string_view key = LanguageNames::KeyOf(App::AppCommon::Language());
        // A language without a key leaves the label's text as it was.
        if (!key.empty()) SetText(m_Language, std::string(key));
    }
}

void PopupOption::Recolour(Platform::Text* label, Platform::Node* on) {
    if (label) label->SetColor(Shown(on) ? m_EnableColor : m_DisableColor);
}

// The second call reads the "on" node after the first has changed it, so the order matters. From
// "on" shown, "on" is hidden, "off" appears and the result is true; the next press gives false.
bool PopupOption::Flip(Platform::Node* on, Platform::Node* off) {
    SetActive(on, !Shown(on));
    SetActive(off, !Shown(on));
    return Shown(off);
}

void PopupOption::OnBGM() {
    SoundManager::PlayFX_BTN();
    // Flip returns true for "off", which is just what the mute setting expects.
    SoundManager::SetIsMuteBGM(Flip(m_Bgm_On, m_Bgm_Off));
    Recolour(m_Music, m_Bgm_On);
}

void PopupOption::OnSFX() {
    // The click is requested before the setting changes, so a press that turns the effects off
    // still asks for its sound while they are on.
    SoundManager::PlayFX_BTN();
    SoundManager::SetIsMuteSFX(Flip(m_Sfx_On, m_Sfx_Off));
    Recolour(m_Sound, m_Sfx_On);
}

void PopupOption::OnHighContrast() {
    SoundManager::PlayFX_BTN();
    // Negated because this setting stores "on" while Flip reports "off": a toggle that now shows
    // "off" gives true, and false is stored.
    App::AppCommon::SetHighContrast(!Flip(m_Contrast_On, m_Contrast_Off));
    Recolour(m_HighContrast, m_Contrast_On);
}

void PopupOption::OnLargeText() {
    SoundManager::PlayFX_BTN();
    App::AppCommon::SetLargeText(!Flip(m_LargeText_On, m_LargeText_Off));
    Recolour(m_LargeText, m_LargeText_On);
}

void PopupOption::OnLanguage() {
    SoundManager::PlayFX_BTN();
    // Nothing is redrawn here; the language popup calls Refresh on this one when it closes.
    PopupManager::ShowPopup("PopupLanguage");
}

void PopupOption::OnContact() {
    SoundManager::PlayFX_BTN();
    App::AppCommon::SendEmail();
}

void PopupOption::OnRestore() {
    SoundManager::PlayFX_BTN();
    App::AppCommon::InApp_Restore();
}

void PopupOption::OnRate() {
    SoundManager::PlayFX_BTN();
    Platform::LinkOpener::Open(App::AppCommon::REVIEW_URL());
}

void PopupOption::OnLogin() {
    SoundManager::PlayFX_BTN();
    // The label names what the next press will do, so it turns to logout after a login call and
    // back after a logout. RefreshToggle sets it again from the services' own state.
    if (SignedIn()) {
        App::AppCommon::Social_Logout();
        SetText(m_Login, "OPTION_LOGIN");
    } else {
        App::AppCommon::Social_Login();
        SetText(m_Login, "OPTION_LOGOUT");
    }
}

void PopupOption::OnAccount() { UIController::OnClickAccount(); }

void PopupOption::OnClose() { Popup::OnClose(); }

} // namespace MetaGame
