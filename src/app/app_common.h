// The maker's reusable application class.
//
// So far it holds the app-level settings kept in the key-value store and the
// choice of the text language; start-up, the back key, focus handling and
// the service hooks join it as the application grows.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace App {

class AppCommon {
public:
    enum class ELanguage { None = 0, En, Ko, Ja, Zh_Simp, Zh_Trad, De, Fr, Es, Th, Id };

    using CALLBACK_VOID = std::function<void()>;
    using CALLBACK_BOOLEAN = std::function<void(bool result)>;

    virtual ~AppCommon() = default;

    // Stored settings ("AppCommon." + name; IsReviewAsk is "IsReviewAsk" + the
    // app's version text, so every new version asks again).
    static bool IsNoADS();
    static void SetIsNoADS(bool value);
    static bool IsReviewAsk();
    static void SetIsReviewAsk(bool value);
    static bool PushEnable();  // absent: true
    static void SetPushEnable(bool value);
    static std::string PushToken();
    static void SetPushToken(const std::string& value);
    static int AdShowCount();
    static void SetAdShowCount(int value);

    // The current text language: an in-memory copy; setting it also stores it.
    static ELanguage Language() { return _language; }
    static void SetLanguage(ELanguage value);

    // The start-up choice: the stored language, else the device language
    // mapped by LanguageFromTag (and stored).
    static void SetLanguage();
    // Chinese (unspecified or simplified) Zh_Simp, Chinese traditional
    // Zh_Trad, French, German, Indonesian, Japanese, Korean, Spanish, Thai;
    // every other language En. Takes a BCP 47 tag ("zh-Hant-TW", "pt-BR").
    static ELanguage LanguageFromTag(std::string_view bcp47Tag);

    // The app's version text ("0.1.0").
    static const std::string& Version();
    // Replaces the version text (tests of version-keyed settings).
    static void SetVersion(std::string version);

private:
    static inline ELanguage _language = ELanguage::None;
};

inline constexpr std::array<std::string_view, 11> kLanguageNames{
    "None", "En", "Ko", "Ja", "Zh_Simp", "Zh_Trad", "De", "Fr", "Es", "Th", "Id",
};
constexpr std::span<const std::string_view> MemberNames(AppCommon::ELanguage) { return kLanguageNames; }

} // namespace App
