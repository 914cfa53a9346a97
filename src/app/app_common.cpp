#include "app/app_common.h"

#include <memory>
#include <utility>

#include "app/ad_manager.h"
#include "app/app_common_detail.h"
#include "app/iap_manager.h"
#include "app/pending_clears.h"
#include "data/extension_method.h"
#include "data/locale_text.h"
#include "platform/advertising.h"
#include "platform/app_control.h"
#include "platform/backend.h"
#include "platform/culture.h"
#include "platform/frame_clock.h"
#include "platform/input.h"
#include "platform/kv_store.h"
#include "platform/logger.h"
#include "platform/settings.h"
#include "ui/loading.h"
#include "ui/popup_alert.h"
#include "ui/popup_confirm.h"
#include "ui/popup_manager.h"
#include "ui/sound_manager.h"

namespace App {

using VornUtil::ExtensionMethod;

namespace {

constexpr float kFocusGraceSeconds = 5;
constexpr float kPauseAdAwaySeconds = 10;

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
    // The window's own keys come first, whatever screen is up.
    if (Input::TakeKeyDown(KeyCode::F11) || (Input::GetKey(KeyCode::Alt) && Input::TakeKeyDown(KeyCode::Return))) {
        ToggleFullScreen();
    }
    if (Input::TakeKeyDown(KeyCode::F2)) SetHighContrast(!HighContrast());
    if (Input::TakeKeyDown(KeyCode::F3)) SetLargeText(!LargeText());
    // Backspace in a text field deletes a letter there; it is the back key only elsewhere.
    const bool backspace = Input::GetKeyDown(KeyCode::Backspace) && !PopupManager::TextFieldFocused();
    if (Input::BackKeyDown() || backspace) OnBackKey();
}

void AppCommon::ResetForTests() {
    _instance = nullptr;
    _pauseTime = 0;
    _prvAdsTime = 0;
    dependencyStatus = Platform::DependencyStatus::UnavailableOther;
    detail::AdShowRewards().reset();
    AdManager::Reset();
    IapManager::Reset();
    PendingClears::ResetForTests();
}

// --- start-up ---

void AppCommon::InitSystem() {
    Platform::AppControl& control = Platform::AppControl::Current();
    control.SetTargetFrameRate(60);
    // A phone fills its screen; a desktop window does so only when asked, by
    // the setting or by how the player left it last time (the window's own place).
    if (const auto fullScreen = Platform::Settings::Get("fullscreen")) {
        control.SetFullScreen(ExtensionMethod::BoolValue(*fullScreen));
    }
    ApplyLook();
    SetLanguage();
    // The loading word follows the language; before the tables are read there is none.
    Loading::SetLabelSource([] { return Statics::Locale::Get("LOADING_LABEL") ? ExtensionMethod::Locale("LOADING_LABEL") : std::string(); });
    InitShareImage();
    InitSocialSdk();
}

// --- back key and quitting ---

void AppCommon::OnBackKey() {
    // An advert on screen takes the key first, over the popups beneath it.
    if (Platform::Advertising::Current().CloseOnBack()) return;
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

PopupConfirm* detail::ShowConfirm(const std::string& title, const std::string& contents, const std::string& left,
                                  const std::string& right) {
    PopupConfirm* popup = PopupManager::ShowPopup<PopupConfirm>();
    if (!popup) return nullptr;
    if (popup->m_Title) popup->m_Title->SetText(Platform::Culture::ToUpper(title));
    if (popup->m_Contents) popup->m_Contents->SetText(contents);
    if (popup->m_Label_BtnLeft) popup->m_Label_BtnLeft->SetText(left);
    if (popup->m_Label_BtnRight) popup->m_Label_BtnRight->SetText(right);
    return popup;
}

void AppCommon::ShowQuitPopup() {
    Platform::Prefs::Flush();
    const auto text = [](const char* key) { return ExtensionMethod::Locale(key); };
    PopupConfirm* popup =
        detail::ShowConfirm(text("MAIN_TITLE"), text("QUIT_CONTENTS"), text("QUIT_CANCEL"), text("QUIT_QUIT"));
    if (!popup) return;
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
    const float now = detail::RealNow();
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

void AppCommon::ShowAlert(const std::string& title, const std::string& contents, const std::string& ok_label,
                          CALLBACK_VOID onOk) {
    PopupAlert* popup = PopupManager::ShowPopup<PopupAlert>();
    if (!popup) return;
    // Closing the alert any way (OK, its close button, the back key) counts as OK, once.
    std::function<void()> once;
    if (onOk) {
        once = [call = std::make_shared<CALLBACK_VOID>(std::move(onOk))] {
            if (CALLBACK_VOID f = std::exchange(*call, nullptr)) f();
        };
    }
    popup->event_ok = once;
    popup->event_close = once;
    if (popup->m_Label_BtnOK) popup->m_Label_BtnOK->SetText(ok_label);
    if (popup->m_Title) popup->m_Title->SetText(Platform::Culture::ToUpper(title));
    if (popup->m_Contents) popup->m_Contents->SetText(contents);
}

void AppCommon::PlayBgm() { SoundManager::PlayBGM(); }

} // namespace App
