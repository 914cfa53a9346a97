// What the data layer records of the running application: its version text
// (the backup record's "c_v", the review-ask key) and the current text
// language (the locale column a text is read from). The application sets
// both through AppCommon; the data layer never reaches up to it for them.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

// The text languages; the application class nests it as AppCommon::ELanguage.
enum class ELanguage { None = 0, En, Ko, Ja, Zh_Simp, Zh_Trad, De, Fr, Es, Th, Id };

inline constexpr std::array<std::string_view, 11> kLanguageNames{
    "None", "En", "Ko", "Ja", "Zh_Simp", "Zh_Trad", "De", "Fr", "Es", "Th", "Id",
};
constexpr std::span<const std::string_view> MemberNames(ELanguage) { return kLanguageNames; }

namespace AppFacts {

// The app's version text; the build's version ("0.1.0") until set.
const std::string& Version();
void SetVersion(std::string version);

// The current text language; None until the application chooses one.
ELanguage Language();
void SetLanguage(ELanguage language);

} // namespace AppFacts
