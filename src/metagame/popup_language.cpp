/*
 * Lets the player pick a language and shows the choice straight away. Bind ties each entry of
 * LanguageNames::kLanguages to its mark, label and button by the same index, Choose stores the
 * language, and Refresh redraws the popup from the stored value. Closing, by either button, passes
 * the change on to the app's texts and to the options popup.
 */
#include "metagame/popup_language.h"

#include "app/app_common.h"
#include "data/extension_method.h"
#include "metagame/popup_option.h"
#include "platform/culture.h"
#include "platform/node.h"
#include "platform/text.h"
#include "ui/popup_manager.h"
#include "ui/sound_manager.h"

namespace MetaGame {

using VornUtil::ExtensionMethod;

void PopupLanguage::Bind() {
    PopupAlert::Bind();
    for (size_t i = 0; i < LanguageNames::kLanguages.size(); ++i) {
        const LanguageNames::Entry& e = LanguageNames::kLanguages[i];
        marks[i] = node()->FindDescendant(e.mark);
        labels[i] = FindUnder<Platform::Text>(e.label);
        // Copied so that each button's handler keeps its own language after the loop has moved on.
        const ELanguage language = e.language;
        OnButton(e.handler, [this, language] { Choose(language); });
    }
}

void PopupLanguage::OnEnable() { Refresh(); }

void PopupLanguage::Refresh() {
    for (size_t i = 0; i < LanguageNames::kLanguages.size(); ++i) {
        const bool current = LanguageNames::kLanguages[i].language == App::AppCommon::Language();
        if (marks[i]) marks[i]->SetActive(current);
        // The colour follows the mark just set, so a label whose mark is absent gets the disabled
        // colour even for the current language.
        if (labels[i]) labels[i]->SetColor(marks[i] && marks[i]->activeSelf() ? m_EnableColor : m_DisableColor);
    }
    if (m_Title) m_Title->SetText(Platform::Culture::ToUpper(ExtensionMethod::Locale("LANGUAGE_TITLE")));
    if (m_Contents) m_Contents->SetText(ExtensionMethod::Locale("LANGUAGE_BTN_LABEL_OK"));
    for (size_t i = 0; i < LanguageNames::kLanguages.size(); ++i) {
        if (labels[i]) labels[i]->SetText(ExtensionMethod::Locale(std::string(LanguageNames::kLanguages[i].key)));
    }
    if (m_Label_BtnOK) m_Label_BtnOK->SetText(ExtensionMethod::Locale("LANGUAGE_OK"));
}

void PopupLanguage::Choose(ELanguage language) {
    // Must come before Refresh, which reads the language back from AppCommon for both the mark and
    // the texts.
    App::AppCommon::SetLanguage(language);
    Refresh();
    App::SoundManager::PlayFX_BTN();
}

void PopupLanguage::OnClose() {
    PopupAlert::OnClose();
    if (App::AppCommon* app = App::AppCommon::instance()) app->RefreshText();
    if (auto* option = PopupManager::GetPopup<PopupOption>()) option->Refresh();
}

void PopupLanguage::OnOk() {
    // Closing refreshes the screens; event_ok still fires once.
    OnClose();
    Fire(event_ok);
}

} // namespace MetaGame
