// PopupOption: the settings. Music and effects on or off, high contrast and
// larger text, the language (its popup), the restore of purchases, rating the
// game, the support mail, the account (moving it between computers) and,
// where the game services are there, their sign-in.
//
// Scene: scenes/popups_option, node "PopupOption". Buttons OnBGM, OnSFX,
// OnHighContrast, OnLargeText, OnLanguage, OnRestore, OnRate, OnContact,
// OnAccount, OnLogin, OnClose; the two states of each toggle are the nodes
// m_Bgm_On / m_Bgm_Off, m_Sfx_On / m_Sfx_Off, m_Contrast_On / m_Contrast_Off
// and m_LargeText_On / m_LargeText_Off. Every label may be absent.
#pragma once

#include "platform/geometry.h"
#include "ui/popup.h"

namespace MetaGame {

class PopupOption : public Popup {
public:
    static constexpr std::string_view kClassName = "PopupOption";

    Platform::Node* m_Sfx_On = nullptr;
    Platform::Node* m_Sfx_Off = nullptr;
    Platform::Node* m_Bgm_On = nullptr;
    Platform::Node* m_Bgm_Off = nullptr;
    Platform::Node* m_Contrast_On = nullptr;
    Platform::Node* m_Contrast_Off = nullptr;
    Platform::Node* m_LargeText_On = nullptr;
    Platform::Node* m_LargeText_Off = nullptr;
    Platform::Text* m_Music = nullptr;
    Platform::Text* m_Sound = nullptr;
    Platform::Text* m_Language = nullptr;
    Platform::Text* m_Restore = nullptr;
    Platform::Text* m_Rate = nullptr;
    Platform::Text* m_Contact = nullptr;
    Platform::Text* m_Login = nullptr;
    Platform::Text* m_Account = nullptr;
    Platform::Text* m_LanguageCaption = nullptr;
    Platform::Text* m_HighContrast = nullptr;
    Platform::Text* m_LargeText = nullptr;
    Platform::Color m_EnableColor{0.353f, 0.239f, 0.157f, 1};
    Platform::Color m_DisableColor{0.70f, 0.62f, 0.55f, 1};

    void Refresh();
    void RefreshToggle();
    void OnBGM();
    void OnSFX();
    void OnHighContrast();
    void OnLargeText();
    void OnLanguage();
    void OnContact();
    void OnRestore();
    void OnRate();
    void OnLogin();
    // The account popup: the signed-in account and its transfer code.
    void OnAccount();
    void OnClose() override;

    void Bind() override;

protected:
    void OnEnable() override;

private:
    // Flips a toggle's two states; true when it now shows "off".
    static bool Flip(Platform::Node* on, Platform::Node* off);
    void Recolour(Platform::Text* label, Platform::Node* on);
};

} // namespace MetaGame
