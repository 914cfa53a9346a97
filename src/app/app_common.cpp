#include "app/app_common.h"

#include <unicode/locid.h>

#include <algorithm>

#include "platform/culture.h"
#include "platform/kv_store.h"

#ifndef WORDLACE_VERSION
#error "WORDLACE_VERSION is set by the build (cmake/subsystem_links.cmake)"
#endif

namespace App {

namespace {

std::string& VersionText() {
    static std::string version = WORDLACE_VERSION;
    return version;
}

bool ReadFlag(const std::string& key, int absent = 0) { return Platform::Prefs::GetInt(key, absent) == 1; }
void WriteFlag(const std::string& key, bool value) { Platform::Prefs::SetInt(key, value ? 1 : 0); }

std::string ReviewAskKey() { return "IsReviewAsk" + AppCommon::Version(); }

} // namespace

bool AppCommon::IsNoADS() { return ReadFlag("AppCommon.IsNoADS"); }
void AppCommon::SetIsNoADS(bool value) { WriteFlag("AppCommon.IsNoADS", value); }
bool AppCommon::IsReviewAsk() { return ReadFlag(ReviewAskKey()); }
void AppCommon::SetIsReviewAsk(bool value) { WriteFlag(ReviewAskKey(), value); }
bool AppCommon::PushEnable() { return ReadFlag("AppCommon.PushEnable", 1); }
void AppCommon::SetPushEnable(bool value) { WriteFlag("AppCommon.PushEnable", value); }
std::string AppCommon::PushToken() { return Platform::Prefs::GetString("AppCommon.pushToken", ""); }
void AppCommon::SetPushToken(const std::string& value) { Platform::Prefs::SetString("AppCommon.pushToken", value); }
int AppCommon::AdShowCount() { return Platform::Prefs::GetInt("AppCommon.adShowCount", 0); }
void AppCommon::SetAdShowCount(int value) { Platform::Prefs::SetInt("AppCommon.adShowCount", value); }

void AppCommon::SetLanguage(ELanguage value) {
    _language = value;
    Platform::Prefs::SetInt("AppCommon.Language", static_cast<int>(value));
}

void AppCommon::SetLanguage() {
    SetLanguage(static_cast<ELanguage>(Platform::Prefs::GetInt("AppCommon.Language", 0)));
    if (Language() != ELanguage::None) {
        return;
    }
    SetLanguage(LanguageFromTag(Platform::Culture::SystemLanguage()));
}

AppCommon::ELanguage AppCommon::LanguageFromTag(std::string_view bcp47Tag) {
    std::string tag(bcp47Tag);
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
    for (const auto& [code, value] : kLanguages) {
        if (language == code) {
            return value;
        }
    }
    return ELanguage::En;
}

const std::string& AppCommon::Version() { return VersionText(); }
void AppCommon::SetVersion(std::string version) { VersionText() = std::move(version); }

} // namespace App
