#include "app/app_common.h"

#include <unicode/locid.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/ad_manager.h"
#include "app/iap_manager.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "metagame/popup_alert.h"
#include "metagame/popup_confirm.h"
#include "metagame/popup_manager.h"
#include "platform/analytics.h"
#include "platform/app_control.h"
#include "platform/backend.h"
#include "platform/culture.h"
#include "platform/frame_clock.h"
#include "platform/input.h"
#include "platform/kv_store.h"
#include "platform/link_opener.h"
#include "platform/logger.h"
#include "platform/notifications.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "platform/share.h"
#include "puzzle/sound_manager.h"

#ifndef WORDLACE_VERSION
#error "WORDLACE_VERSION is set by the build (cmake/subsystem_links.cmake)"
#endif

namespace App {

using Statics::Systems;
using VornUtil::ExtensionMethod;

namespace {

std::string& VersionText() {
    static std::string version = WORDLACE_VERSION;
    return version;
}

bool ReadFlag(const std::string& key, int absent = 0) { return Platform::Prefs::GetInt(key, absent) == 1; }
void WriteFlag(const std::string& key, bool value) { Platform::Prefs::SetInt(key, value ? 1 : 0); }

std::string ReviewAskKey() { return "IsReviewAsk" + AppCommon::Version(); }

std::optional<std::vector<int>>& AdShowRewards() {
    static std::optional<std::vector<int>> rewards;
    return rewards;
}

float RealNow() { return static_cast<float>(Platform::Time::realtimeSinceStartup()); }

constexpr float kFocusGraceSeconds = 5;
constexpr float kPauseAdAwaySeconds = 10;
constexpr float kPauseAdSpacingSeconds = 30;
constexpr float kInterstitialWaitSeconds = 10;
constexpr int kNotificationIds = 10;

} // namespace

AppCommon::AppCommon() = default;
AppCommon::~AppCommon() = default;

// --- lifecycle ---

void AppCommon::Awake() {
    focusListener_ = Platform::AppFocus::AddListener([this](bool hasFocus) { OnApplicationFocus(hasFocus); });
    Init();
}

void AppCommon::OnDestroy() {
    Platform::AppFocus::RemoveListener(focusListener_);
    if (_instance == this) _instance = nullptr;
}

void AppCommon::Update() {
    using Platform::Input;
    using Platform::KeyCode;
    if (Input::BackKeyDown() || Input::GetKeyDown(KeyCode::Backspace)) OnBackKey();
}

void AppCommon::ResetForTests() {
    _instance = nullptr;
    _pauseTime = 0;
    _prvAdsTime = 0;
    dependencyStatus = Platform::DependencyStatus::UnavailableOther;
    AdShowRewards().reset();
    AdManager::Reset();
    IapManager::Reset();
}

// --- start-up ---

void AppCommon::InitSystem() {
    Platform::AppControl& control = Platform::AppControl::Current();
    control.SetTargetFrameRate(60);
    // A phone fills its screen; a desktop window does so only when asked.
    control.SetFullScreen(ExtensionMethod::BoolValue(Platform::Settings::GetOr("fullscreen", "false")));
    SetLanguage();
    InitShareImage();
    InitSocialSdk();
}

// --- back key and quitting ---

void AppCommon::OnBackKey() {
    if (IsSupportLoadingQuit()) CloseLoading();
    if (GetPopupCount() > 0) {
        CloseCurrentPopup();
        return;
    }
    if (IsIngamePlaying()) {
        ShowIngamePause();
        return;
    }
    ShowQuitPopup();
}

int AppCommon::GetPopupCount() { return PopupManager::GetPopupCount(); }

void AppCommon::CloseCurrentPopup() {
    if (Popup* popup = PopupManager::GetCurrentPopup()) popup->OnClose();
}

void AppCommon::ShowQuitPopup() {
    Platform::Prefs::Flush();
    PopupConfirm* popup = PopupManager::ShowPopup<PopupConfirm>();
    if (!popup) return;
    if (popup->m_Title) popup->m_Title->SetText(Platform::Culture::ToUpper(ExtensionMethod::Locale("MAIN_TITLE")));
    if (popup->m_Contents) popup->m_Contents->SetText(ExtensionMethod::Locale("QUIT_CONTENTS"));
    if (popup->m_Label_BtnRight) popup->m_Label_BtnRight->SetText(ExtensionMethod::Locale("QUIT_QUIT"));
    if (popup->m_Label_BtnLeft) popup->m_Label_BtnLeft->SetText(ExtensionMethod::Locale("QUIT_CANCEL"));
    popup->event_left = [popup] { popup->OnClose(); };
    popup->event_right = [this] {
        DelayCall([this] { Exit(); }, 0.1f);
        // Where Exit did not end the run, the platform's quit does.
        DelayCall([] { Platform::AppControl::Current().Quit(); }, 0.5f);
    };
}

void AppCommon::Exit() {
    Debug::Log("Exit");
    Platform::Prefs::Flush();
    Platform::AppControl::Current().Quit();
}

// --- focus ---

void AppCommon::OnApplicationFocus(bool hasFocus) {
    if (Platform::Time::timeSinceLevelLoad() < kFocusGraceSeconds) return;
    const float now = RealNow();
    if (!hasFocus) {
        _pauseTime = now;
        return;
    }
    if (now - _pauseTime > kPauseAdAwaySeconds) {
        if (skipPauseAd) {
            Debug::Log("_______skipPauseAd___________");
            return;
        }
        ShowAd_OnPauseScreen();
    }
}

// --- delayed calls ---

void AppCommon::DelayCall(CALLBACK_VOID method, float time) { StartRoutine(Co_DelayCall(std::move(method), time)); }

Platform::Routine AppCommon::Co_DelayCall(CALLBACK_VOID method, float time) {
    co_await Platform::WaitForSeconds{time};
    if (method) method();
}

void AppCommon::ShowAlert(const std::string& title, const std::string& contents, const std::string& ok_label) {
    PopupAlert* popup = PopupManager::ShowPopup<PopupAlert>();
    if (!popup) return;
    if (popup->m_Label_BtnOK) popup->m_Label_BtnOK->SetText(ok_label);
    if (popup->m_Title) popup->m_Title->SetText(Platform::Culture::ToUpper(title));
    if (popup->m_Contents) popup->m_Contents->SetText(contents);
}

void AppCommon::PlayBgm() { SoundManager::PlayBGM(); }

// --- Systems accessors ---

const std::vector<int>& AppCommon::AD_SHOW_REWARDS() {
    if (!AdShowRewards()) {
        std::vector<int> parts;
        const std::string text = Systems::Get(Systems::ID::PREVIEW_AD_REWARD);
        size_t start = 0;
        while (true) {
            const size_t colon = text.find(':', start);
            parts.push_back(ExtensionMethod::IntValue(std::string_view(text).substr(start, colon - start)));
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
        AdShowRewards() = std::move(parts);
    }
    return *AdShowRewards();
}

int AppCommon::AD_REWARD() { return ExtensionMethod::IntValue(Systems::Get(Systems::ID::AD_REWARD)); }
int AppCommon::INIT_CASH() { return ExtensionMethod::IntValue(Systems::Get(Systems::ID::INIT_CASH)); }
std::string AppCommon::FB_POST_URL_() { return Systems::Get(Systems::ID::FB_POST_URL_); }
std::string AppCommon::FB_APP_LINK() { return Systems::Get(Systems::ID::FB_APP_LINK); }
std::string AppCommon::REVIEW_URL() { return Systems::Get(Systems::ID::MARKET_URL_AOS); }

// --- version ---

long long AppCommon::VersionNumber(std::string_view version) {
    long long parts[3] = {0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 3 && start <= version.size(); ++i) {
        const size_t dot = version.find('.', start);
        const std::string_view part = version.substr(start, dot == std::string_view::npos ? version.npos : dot - start);
        // A part that is not a whole number in int range counts as 0.
        bool digits = !part.empty() && part.size() <= 9;
        for (const char c : part) digits = digits && c >= '0' && c <= '9';
        parts[i] = digits ? ExtensionMethod::IntValue(part) : 0;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts[0] * 1000000 + parts[1] * 1000 + parts[2];
}

bool AppCommon::CheckVersion() {
    const std::string minimum = Statics::RemoteConfig::Get(Statics::RemoteConfig::ID::MIN_VERSION_AOS);
    if (VersionNumber(Version()) >= VersionNumber(minimum)) return true;
    Platform::LinkOpener::Open(Statics::RemoteConfig::Get(Statics::RemoteConfig::ID::MARKET_VERSION_AOS));
    Platform::AppControl::Current().Quit();
    return false;
}

// --- adverts ---

void AppCommon::InitAdManager() {
    AdManager::Init(Platform::Settings::GetOr("ad_test_device", ""), Platform::AdGender::Unknown,
                    Platform::DateTime{1985, 1, 1, 0, 0, 0}, "game");
    PrepareInterstitial();
}

void AppCommon::PrepareInterstitial() {
    AdManager::RequestInterstitial(Systems::Get(Systems::ID::AD_ID_PAUSE_AOS));
    AdManager::RequestInterstitial(Systems::Get(Systems::ID::AD_ID_STAGE_CLEAR_AOS));
    AdManager::RequestInterstitial(Systems::Get(Systems::ID::AD_ID_RETRY_AOS));
}

void AppCommon::ShowAdBanner() {
    if (IsNoADS()) return;
    AdManager::RequestBanner(Systems::Get(Systems::ID::AD_ID_BANNER_AOS), Platform::AdPosition::Bottom);
}

void AppCommon::HideAdBanner() { AdManager::CloseBanner(); }

void AppCommon::ShowAd_OnGameClear() {
    if (IsNoADS()) return;
    Debug::Log("[[__ShowAd_OnGameClear__]]");
    ShowInterstitial(Systems::Get(Systems::ID::AD_ID_STAGE_CLEAR_AOS));
}

void AppCommon::ShowAd_OnGameRetry() {
    if (IsNoADS()) return;
    Debug::Log("[[__ShowAd_OnGameRetry__]]");
    ShowInterstitial(Systems::Get(Systems::ID::AD_ID_RETRY_AOS));
}

void AppCommon::ShowAd_OnPauseScreen() {
    if (IsNoADS()) return;
    if (RealNow() - _prvAdsTime < kPauseAdSpacingSeconds) return;
    Debug::Log("[[__ShowAd_OnPauseScreen__]]");
    ShowInterstitial(Systems::Get(Systems::ID::AD_ID_PAUSE_AOS));
}

void AppCommon::ShowInterstitial(const std::string& adsId) {
    if (ExtensionMethod::IsNullOrEmpty(adsId)) return;
    StopRoutine(interstitialRoutine_);
    interstitialRoutine_ = StartRoutine(Co_ShowInterstitial(adsId));
}

Platform::Routine AppCommon::Co_ShowInterstitial(std::string adsId) {
    skipPauseAd = true;
    float timer = kInterstitialWaitSeconds;
    while (true) {
        if (AdManager::IsLoadedInterstitial(adsId)) {
            AdManager::ShowInterstitial(adsId, [this] {
                skipPauseAd = false;
                SetAdsTimeForPause();
            });
            co_return;
        }
        timer -= Platform::Time::deltaTime();
        if (timer < 0) {
            HideLoading();
            co_return;
        }
        co_await Platform::NextFrame{};
    }
}

void AppCommon::SetAdsTimeForPause() { _prvAdsTime = RealNow(); }

// --- purchases ---

bool AppCommon::InApp_HasNoAds() { return IapManager::HasProductID(Systems::Get(Systems::ID::INAPP_ID_NO_ADS)); }

void AppCommon::CheckInApp() { SetIsNoADS(InApp_HasNoAds()); }

// --- online services ---

std::optional<std::string> AppCommon::CurrentUserId() { return Platform::OnlineServices::Current().CurrentUserId(); }

void AppCommon::Cloud_Init(CALLBACK_BOOLEAN callback) {
    Debug::Log("Cloud_Init: checking the online services");
    Platform::OnlineServices::Current().CheckAndFixDependencies([callback](Platform::DependencyStatus status) {
        dependencyStatus = status;
        const bool available = status == Platform::DependencyStatus::Available;
        if (!available) {
            Debug::LogErrorf("Could not resolve all online service dependencies: {}",
                             Platform::DependencyStatusName(status));
        }
        if (callback) callback(available);
    });
}

bool AppCommon::LogTaskCompletion(const Platform::TaskResult& task, const std::string& operation) {
    if (task.cancelled) {
        Debug::Log(operation + " canceled.");
        return false;
    }
    if (task.faulted) {
        Debug::Log(operation + " encounted an error.");
        for (const Platform::TaskError& error : task.errors) {
            if (error.authErrorName) {
                Debug::Log(fmt::format("AuthError.{0}: ", *error.authErrorName) + error.message);
            } else {
                Debug::Log(error.message);
            }
        }
        return false;
    }
    Debug::Log(operation + " completed");
    return true;
}

void AppCommon::Cloud_LoginAnonymous(CALLBACK_BOOLEAN callback) {
    Platform::OnlineServices& services = Platform::OnlineServices::Current();
    if (const auto user = services.CurrentUserId()) Debug::Log("auth.CurrentUser " + *user);
    services.SetAuthListeners(
        [] {
            Platform::Analytics::Current().SetCollectionEnabled(true);
            Platform::Analytics::Current().SetUserProperty(Platform::Analytics::kUserPropertySignUpMethod, "Anonymous");
        },
        [](const std::string& token) { Debug::Log("IdTokenChanged " + token); });
    services.SignInAnonymously([callback](const Platform::TaskResult& task) {
        const bool ok = LogTaskCompletion(task, "Sign-in");
        if (callback) callback(ok);
    });
}

void AppCommon::Cloud_SyncDataBase(CALLBACK_BOOLEAN callback, const std::string& url, const std::string& json) {
    Platform::OnlineServices& services = Platform::OnlineServices::Current();
    const auto user = services.CurrentUserId();
    if (!user) {
        if (callback) callback(false);
        return;
    }
    services.SetDatabaseUrl(url);
    services.SetRawJson("users/" + *user, json, [callback](const Platform::TaskResult&) {
        if (callback) callback(true);
    });
}

void AppCommon::Cloud_FetchDataBase(std::function<void(const Platform::DataSnapshot&)> onComplete,
                                    CALLBACK_VOID onFail, const std::string& url, const std::string& path) {
    Platform::OnlineServices& services = Platform::OnlineServices::Current();
    services.SetDatabaseUrl(url);
    services.GetValue(path, [onComplete, onFail](const Platform::TaskResult& task, const Platform::DataSnapshot& shot) {
        if (!task.completed()) {
            if (onFail) onFail();
            return;
        }
        if (onComplete) onComplete(shot);
    });
}

void AppCommon::Cloud_RemoveDataBase(CALLBACK_BOOLEAN callback, const std::string& url, const std::string& path) {
    Platform::OnlineServices& services = Platform::OnlineServices::Current();
    services.SetDatabaseUrl(url);
    services.RemoveValue(path, [callback](const Platform::TaskResult&) {
        if (callback) callback(true);
    });
}

void AppCommon::Cloud_RegistMessage(CALLBACK_BOOLEAN) {
    Platform::OnlineServices::Current().SetPushListeners(
        [](const std::string& token) {
            Debug::Log("Received Registration Token: " + token);
            Platform::OnlineServices::Current().SubscribeTopic("/topics/all");
        },
        [](const std::string& from) { Debug::Log("Received a new message from: " + from); });
}

void AppCommon::Cloud_InitRemoteConfig(CALLBACK_BOOLEAN callback) {
    Debug::Log("Cloud_InitRemoteConfig: starting the remote configuration");
    if (!IsCloudAvailable()) {
        if (callback) callback(false);
        return;
    }
    using Statics::RemoteConfig;
    std::map<std::string, std::string> defaults;
    for (int id = 1; id < static_cast<int>(RemoteConfig::ID::MAX); ++id) {
        const auto key = static_cast<RemoteConfig::ID>(id);
        defaults[VornUtil::EnumName(key)] = RemoteConfig::Get(key);
    }
    Platform::OnlineServices& services = Platform::OnlineServices::Current();
    services.SetRemoteDefaults(defaults);
    services.FetchRemoteConfig(0, [callback](bool success) {
        if (!success) {
            if (callback) callback(false);
            return;
        }
        Platform::OnlineServices& fetched = Platform::OnlineServices::Current();
        fetched.ActivateFetched();
        for (int id = 1; id < static_cast<int>(RemoteConfig::ID::MAX); ++id) {
            if (auto row = Statics::ServerStatic::Get<RemoteConfig>(id)) {
                row->value = fetched.RemoteValue(VornUtil::EnumName(static_cast<RemoteConfig::ID>(id)));
            }
        }
        // The index holds copies of the values: rebuild it from the rows.
        RemoteConfig::key_by_id.clear();
        if (callback) callback(true);
    });
}

// --- analytics ---

void AppCommon::SendEvent(const std::string& name) { Platform::Analytics::Current().LogEvent(name); }

void AppCommon::Analytics_EarnVirtualCurrency(const std::string& name, int amount) {
    if (!IsCloudAvailable()) return;
    Platform::Analytics::Current().LogEvent(Platform::Analytics::kEventEarnVirtualCurrency,
                                            {{Platform::Analytics::kParameterVirtualCurrencyName, name},
                                             {Platform::Analytics::kParameterValue, static_cast<long long>(amount)}});
}

void AppCommon::Analytics_SpendVirtualCurrency(const std::string& name, int amount) {
    if (!IsCloudAvailable()) return;
    Platform::Analytics::Current().LogEvent(Platform::Analytics::kEventSpendVirtualCurrency,
                                            {{Platform::Analytics::kParameterItemName, name},
                                             {Platform::Analytics::kParameterValue, static_cast<long long>(amount)}});
}

// --- sharing, mail, notifications ---

void AppCommon::InitShareImage() {
    const std::string path = Platform::Paths::DataDir() + "/app_icon_share.png";
    Debug::Log("path " + path);
    std::error_code error;
    if (std::filesystem::exists(path, error)) return;
    // The shipped picture is already a PNG: its bytes are the encoding.
    const auto bytes = Platform::Resources::LoadBytes("texture/app_icon_share");
    if (!bytes) return;
    if (!Platform::Paths::EnsureDir(Platform::Paths::DataDir())) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    if (!out) Debug::LogError("Share picture not written: " + path);
}

void AppCommon::InitSocialSdk() {
    Platform::SocialSdk& sdk = Platform::SocialSdk::Current();
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        return;
    }
    sdk.Init([] {
        if (Platform::SocialSdk::Current().IsInitialized()) Platform::SocialSdk::Current().ActivateApp();
    });
}

std::string AppCommon::EscapeURL(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '*') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out += "%20";
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

void AppCommon::RegistLocalNotification(int id, const std::string& title, const std::string& body,
                                        const Platform::DateTime& fireTime) {
    Debug::LogWarning("RegistLocalNotification - " + title + " : " + body + " at " + fireTime.ToIso());
    Platform::LocalNotification n;
    n.id = id;
    n.title = title;
    n.body = body;
    n.delayMs = fireTime.Ticks() - Platform::LocalClock::Now().Ticks();
    Platform::Notifications::Current().Schedule(n);
}

void AppCommon::CancelAllLocalNotification() {
    Platform::Notifications& notifications = Platform::Notifications::Current();
    for (int id = 1; id <= kNotificationIds; ++id) notifications.Cancel(id);
    notifications.ClearShown();
}

// --- stored settings ---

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
