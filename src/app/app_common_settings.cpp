/*
 * Reads the game's tuning values, compares versions, and keeps the player's settings in the
 * preference store. Settings have no copy in memory here: getters read the store and setters write
 * it, while the two look setters also apply the change. The language is the exception, as it goes
 * both to AppFacts and to the store. On start it comes from the store, or from the system language
 * when none was chosen.
 */
#include "app/app_common.h"

#include <unicode/locid.h>

#include <algorithm>

#include "app/app_common_detail.h"
#include "data/app_facts.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "platform/app_control.h"
#include "platform/culture.h"
#include "platform/kv_store.h"
#include "platform/link_opener.h"
#include "platform/look.h"

namespace App {

using Statics::Systems;
using VornUtil::ExtensionMethod;

namespace {

// Only a stored 1 counts as true; any other number is false. The absent value decides the default,
// so a flag that starts switched on passes 1.
bool ReadFlag(const std::string& key, int absent = 0) { return Platform::Prefs::GetInt(key, absent) == 1; }
void WriteFlag(const std::string& key, bool value) { Platform::Prefs::SetInt(key, value ? 1 : 0); }

// The version is part of the key, so a new version starts with the flag unset and the player can
// be asked again.
std::string ReviewAskKey() { return "IsReviewAsk" + AppCommon::Version(); }

} // namespace

// --- Systems accessors ---

const std::vector<int>& AppCommon::AD_SHOW_REWARDS() {
    if (!detail::AdShowRewards()) {
        std::vector<int> parts;
        const std::string text = Systems::Get(Systems::ID::PREVIEW_AD_REWARD);
        size_t start = 0;
        while (true) {
            const size_t colon = text.find(':', start);
            // Splits on colons: "3:5:10" gives 3, 5 and 10. For the last part colon is npos, and
            // npos - start is still large enough for substr to take the rest.
            parts.push_back(ExtensionMethod::IntValue(std::string_view(text).substr(start, colon - start)));
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
        detail::AdShowRewards() = std::move(parts);
    }
    return *detail::AdShowRewards();
}

// Parsed afresh on each call, unlike the list above, so a changed table value is seen at once.
int AppCommon::AD_REWARD() { return ExtensionMethod::IntValue(Systems::Get(Systems::ID::AD_REWARD)); }
int AppCommon::INIT_CASH() { return ExtensionMethod::IntValue(Systems::Get(Systems::ID::INIT_CASH)); }
std::string AppCommon::FB_POST_URL_() { return Systems::Get(Systems::ID::FB_POST_URL_); }
std::string AppCommon::FB_APP_LINK() { return Systems::Get(Systems::ID::FB_APP_LINK); }
std::string AppCommon::REVIEW_URL() { return Systems::Get(Systems::ID::MARKET_URL_AOS); }

// --- version ---

long long AppCommon::VersionNumber(std::string_view version) {
    // Missing parts stay 0, so "1.2" equals "1.2.0"; a fourth part is not read.
    long long parts[3] = {0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 3 && start <= version.size(); ++i) {
        const size_t dot = version.find('.', start);
        const std::string_view part = version.substr(start, dot == std::string_view::npos ? version.npos : dot - start);
        // A part that is not a whole number in int range counts as 0.
        bool digits = !part.empty() && part.size() <= 9;
        // Nine digits at most keep the number within int: 999999999 fits. A sign or letter makes
        // the whole part 0, so "1.2b.3" reads as 1.0.3.
        for (const char c : part) digits = digits && c >= '0' && c <= '9';
        parts[i] = digits ? ExtensionMethod::IntValue(part) : 0;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // "1.12.3" becomes 1012003, above "1.9.0" at 1009000, where comparing the texts would put them
    // the other way round. The order holds only while the second and third parts stay below 1000.
    return parts[0] * 1000000 + parts[1] * 1000 + parts[2];
}

bool AppCommon::CheckVersion() {
    const std::string minimum = Statics::RemoteConfig::Get(Statics::RemoteConfig::ID::MIN_VERSION_AOS);
    // An empty or unreadable minimum counts as 0, so it lets the game start. Below the minimum,
    // the page for the new version opens before the game quits.
    if (VersionNumber(Version()) >= VersionNumber(minimum)) return true;
    Platform::LinkOpener::Open(Statics::RemoteConfig::Get(Statics::RemoteConfig::ID::MARKET_VERSION_AOS));
    Platform::AppControl::Current().Quit();
    return false;
}

// --- stored settings ---

bool AppCommon::IsNoADS() { return ReadFlag("AppCommon.IsNoADS"); }
void AppCommon::SetIsNoADS(bool value) { WriteFlag("AppCommon.IsNoADS", value); }
bool AppCommon::IsReviewAsk() { return ReadFlag(ReviewAskKey()); }
void AppCommon::SetIsReviewAsk(bool value) { WriteFlag(ReviewAskKey(), value); }
// Push is on until the player switches it off, hence the 1 for a missing key.
bool AppCommon::PushEnable() { return ReadFlag("AppCommon.PushEnable", 1); }
void AppCommon::SetPushEnable(bool value) { WriteFlag("AppCommon.PushEnable", value); }
std::string AppCommon::PushToken() { return Platform::Prefs::GetString("AppCommon.pushToken", ""); }
void AppCommon::SetPushToken(const std::string& value) { Platform::Prefs::SetString("AppCommon.pushToken", value); }
int AppCommon::AdShowCount() { return Platform::Prefs::GetInt("AppCommon.adShowCount", 0); }
void AppCommon::SetAdShowCount(int value) { Platform::Prefs::SetInt("AppCommon.adShowCount", value); }

bool AppCommon::HighContrast() { return ReadFlag("AppCommon.HighContrast"); }
void AppCommon::SetHighContrast(bool value) {
    WriteFlag("AppCommon.HighContrast", value);
    // The flag is written first because ApplyLook reads both flags back from the store.
    ApplyLook();
}
bool AppCommon::LargeText() { return ReadFlag("AppCommon.LargeText"); }
void AppCommon::SetLargeText(bool value) {
    WriteFlag("AppCommon.LargeText", value);
    ApplyLook();
}

void AppCommon::ApplyLook() {
    Platform::Look::SetHighContrast(HighContrast());
    Platform::Look::SetTextScale(LargeText() ? Platform::Look::kLargeTextScale : 1.0f);
}

void AppCommon::ToggleFullScreen() {
    Platform::AppControl& control = Platform::AppControl::Current();
    control.SetFullScreen(!control.fullScreen());
}

void AppCommon::SetLanguage(ELanguage value) {
    AppFacts::SetLanguage(value);
    Platform::Prefs::SetInt("AppCommon.Language", static_cast<int>(value));
}

void AppCommon::SetLanguage() {
    // A missing key reads as 0. If the result is not None, it stands and the system is not asked.
    SetLanguage(static_cast<ELanguage>(Platform::Prefs::GetInt("AppCommon.Language", 0)));
    if (Language() != ELanguage::None) {
        return;
    }
    // The detected language is stored too, so later starts reuse it and do not follow a change in
    // the system language.
    SetLanguage(LanguageFromTag(Platform::Culture::SystemLanguage()));
}

AppCommon::ELanguage AppCommon::LanguageFromTag(std::string_view bcp47Tag) {
    std::string tag(bcp47Tag);
    // System names may use underscores, while a language tag needs hyphens: "zh_TW" becomes
    // "zh-TW".
    std::replace(tag.begin(), tag.end(), '_', '-');
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    if (U_FAILURE(status)) {
        return ELanguage::En;
    }
    const std::string language = locale.getLanguage();
    if (language == "zh") {
        // The script decides; a bare region (zh-TW) implies it.
        UErrorCode likely = U_ZERO_ERROR;
        locale.addLikelySubtags(likely);
        // "zh-TW" gains the script Hant and gives Zh_Trad; plain "zh" gains Hans and gives
        // Zh_Simp.
        return std::string_view(locale.getScript()) == "Hant" ? ELanguage::Zh_Trad : ELanguage::Zh_Simp;
    }
    static constexpr std::array<std::pair<std::string_view, ELanguage>, 8> kLanguages{{
        {"fr", ELanguage::Fr},
        {"de", ELanguage::De},
        {"id", ELanguage::Id},
        {"in", ELanguage::Id},  // the older code for Indonesian
        {"ja", ELanguage::Ja},
        {"ko", ELanguage::Ko},
        {"es", ELanguage::Es},
        {"th", ELanguage::Th},
    }};
    // Region and script are ignored here, so "fr-CA" is Fr. A language outside the table, such as
    // "pt", falls through to English.
    for (const auto& [code, value] : kLanguages) {
        if (language == code) {
            return value;
        }
    }
    return ELanguage::En;
}

const std::string& AppCommon::Version() { return AppFacts::Version(); }
void AppCommon::SetVersion(std::string version) { AppFacts::SetVersion(std::move(version)); }

} // namespace App
