// PopupLanguage: the ten languages, the current one marked. A choice takes
// effect at once (the popup itself changes language) and is stored; closing
// the popup refreshes the screens behind it.
//
// Scene: scenes/popups_option, node "PopupLanguage". One button per
// language named after its handler (OnEn, OnKo, ...), holding its mark and
// label (see LanguageNames); OnOk and OnClose close it.
#pragma once

#include <array>

#include "metagame/language_names.h"
#include "platform/geometry.h"
#include "ui/popup_alert.h"

namespace MetaGame {

class PopupLanguage : public PopupAlert {
public:
    static constexpr std::string_view kClassName = "PopupLanguage";

    // Per language of LanguageNames::kLanguages, in its order; each may be absent.
    std::array<Platform::Node*, LanguageNames::kLanguages.size()> marks{};
    std::array<Platform::Text*, LanguageNames::kLanguages.size()> labels{};
    Platform::Color m_EnableColor{0.353f, 0.239f, 0.157f, 1};
    Platform::Color m_DisableColor{0.62f, 0.52f, 0.44f, 1};

    void Refresh();
    void OnEn() { Choose(ELanguage::En); }
    void OnKo() { Choose(ELanguage::Ko); }
    void OnJa() { Choose(ELanguage::Ja); }
    void OnZhSimp() { Choose(ELanguage::Zh_Simp); }
    void OnZhTrad() { Choose(ELanguage::Zh_Trad); }
    void OnDe() { Choose(ELanguage::De); }
    void OnFr() { Choose(ELanguage::Fr); }
    void OnEs() { Choose(ELanguage::Es); }
    void OnTh() { Choose(ELanguage::Th); }
    void OnId() { Choose(ELanguage::Id); }
    void OnClose() override;
    // OK closes it as the close button does (the screens refresh).
    void OnOk() override;

    void Bind() override;

protected:
    void OnEnable() override;

private:
    void Choose(ELanguage language);
};

} // namespace MetaGame
