// The ten languages of the language popup: their button handler, the value of
// ELanguage, the mark and label nodes and the text key of the label.
#pragma once

#include <array>
#include <string_view>

#include "data/app_facts.h"

namespace MetaGame::LanguageNames {

struct Entry {
    std::string_view handler;
    ELanguage language;
    std::string_view mark;
    std::string_view label;
    std::string_view key;
};

inline constexpr std::array<Entry, 10> kLanguages{{
    {"OnEn", ELanguage::En, "m_En_On", "m_EN", "LANGUAGE_EN"},
    {"OnKo", ELanguage::Ko, "m_Ko_On", "m_KO", "LANGUAGE_KO"},
    {"OnJa", ELanguage::Ja, "m_Ja_On", "m_JA", "LANGUAGE_JA"},
    {"OnZhSimp", ELanguage::Zh_Simp, "m_Zh_Simp_On", "m_ZH_SIMP", "LANGUAGE_ZH_SIMP"},
    {"OnZhTrad", ELanguage::Zh_Trad, "m_Zh_Trad_On", "m_ZH_TRAD", "LANGUAGE_ZH_TRAD"},
    {"OnDe", ELanguage::De, "m_De_On", "m_De", "LANGUAGE_DE"},
    {"OnFr", ELanguage::Fr, "m_Fr_On", "m_Fr", "LANGUAGE_FR"},
    {"OnEs", ELanguage::Es, "m_Es_On", "m_Es", "LANGUAGE_ES"},
    {"OnTh", ELanguage::Th, "m_Th_On", "m_Th", "LANGUAGE_TH"},
    {"OnId", ELanguage::Id, "m_Id_On", "m_Id", "LANGUAGE_ID"},
}};

// The label's text key of a language; empty for None.
constexpr std::string_view KeyOf(ELanguage language) {
    for (const Entry& e : kLanguages) {
        if (e.language == language) return e.key;
    }
    return {};
}

} // namespace MetaGame::LanguageNames
