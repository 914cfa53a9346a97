// The maker's reusable application class.
//
// One application object per run, a component on the node "Wordlace" under
// the canvas, reachable everywhere as AppCommon::instance(). It owns:
//   - the start-up of the app services (Init, InitSystem; the game overrides Init)
//   - the back key, tested every frame: Escape (the device back key) or
//     Backspace (unless a text field has the typing) closes the loading
//     overlay, then the top popup, else hands the key to the puzzle, else asks
//     whether to quit
//   - the quit dialog and Exit (flush the store, end the frame loop: the
//     process exits 0)
//   - focus lost / regained (the pause advert after more than 10 s away)
//   - DelayCall, the Systems accessors, CheckVersion
//   - the service operations of the framework over the platform's service
//     interfaces: adverts, purchases, online services, analytics, sharing,
//     local notifications
//   - the app-level settings kept in the key-value store and the text language
// A row of virtual hooks lets the framework ask the game about its screens.
//
// This header is the index; the members are defined by concern in
// app_common.cpp (lifecycle, back key, focus, delayed calls), app_common_ads.cpp,
// app_common_purchases.cpp, app_common_online.cpp, app_common_sharing.cpp,
// app_common_analytics.cpp and app_common_settings.cpp (stored settings,
// Systems accessors, language, version).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/app_facts.h"
#include "platform/component.h"
#include "platform/analytics.h"
#include "platform/local_clock.h"
#include "platform/online_services.h"
#include "platform/routine.h"

namespace Platform {
struct RgbImage;
}

namespace App {

class AppCommon : public Platform::Behaviour {
public:
    using ELanguage = ::ELanguage;

    using CALLBACK_VOID = std::function<void()>;
    using CALLBACK_BOOLEAN = std::function<void(bool result)>;

    AppCommon();
    ~AppCommon() override;

    // The application object; none before the game's Init set it.
    static AppCommon* instance() { return _instance; }

    // While set, regaining focus shows no pause advert (adverts and purchases set it).
    bool skipPauseAd = false;
    // Real seconds since start at the last loss of focus.
    static inline float _pauseTime = 0;
    // Real seconds since start when the last interstitial closed.
    static inline float _prvAdsTime = 0;

    // --- hooks, in slot order ---
    virtual void Init() { InitSystem(); }
    virtual bool IsIngamePlaying() { return false; }
    virtual void ShowIngamePause() {}
    virtual bool IsSupportLoadingQuit() { return false; }
    virtual void CloseLoading() {}
    virtual bool CheckVersion();
    virtual void Google_OnAuthenticate(bool) {}
    virtual void InitAdManager();
    // The banner at the bottom edge, unless ads are removed.
    virtual void ShowAdBanner();
    virtual void ShowAd_OnGameClear();
    virtual void ShowLoading() {}
    virtual void HideLoading() {}
    virtual void CheckInApp();
    // After an ads-removal purchase ended, whatever its result.
    virtual void OnBuyNoAds() {}
    virtual void SFX_Button() {}
    virtual void RefreshText() {}
    virtual void ShowTitle() {}
    virtual void Cloud_Init(CALLBACK_BOOLEAN callback);
    virtual void Cloud_LoginAnonymous(CALLBACK_BOOLEAN callback);
    virtual void Cloud_SyncDataBase(CALLBACK_BOOLEAN callback, const std::string& url, const std::string& json);
    virtual void Cloud_FetchDataBase(std::function<void(const Platform::DataSnapshot&)> onComplete,
                                     CALLBACK_VOID onFail, const std::string& url, const std::string& path);
    virtual void Cloud_RemoveDataBase(CALLBACK_BOOLEAN callback, const std::string& url, const std::string& path);
    virtual void Cloud_RegistMessage(const CALLBACK_BOOLEAN& callback);
    virtual void Cloud_InitRemoteConfig(CALLBACK_BOOLEAN callback);

    // --- start-up ---
    // 60 frames a second, full screen (a setting on the desktop: "fullscreen"),
    // the language, the share picture, the social SDK.
    void InitSystem();

    // --- back key and quitting ---
    // Escape or Backspace went down this frame: the back-key sequence.
    void OnBackKey();
    static int GetPopupCount();
    static void CloseCurrentPopup();
    // Flushes the store and asks whether to quit; quitting ends the process with 0.
    void ShowQuitPopup();
    // Ends the frame loop after this frame (the process then flushes and exits 0).
    void Exit();

    // --- focus ---
    void OnApplicationFocus(bool hasFocus);

    // --- delayed calls ---
    // Calls method once after time seconds of game time.
    void DelayCall(CALLBACK_VOID method, float time);

    // The title is shown in upper case; onOk runs once the player closed the
    // alert (OK, its close button or the back key).
    void ShowAlert(const std::string& title, const std::string& contents, const std::string& ok_label,
                   CALLBACK_VOID onOk = nullptr);
    void PlayBgm();

    // --- Systems accessors (each reads its entry when accessed) ---
    // PREVIEW_AD_REWARD split at ":" into integers; built on the first access.
    static const std::vector<int>& AD_SHOW_REWARDS();
    static int AD_REWARD();
    static int INIT_CASH();
    static std::string FB_POST_URL_();
    static std::string FB_APP_LINK();
    static std::string REVIEW_URL();

    // major x 1000000 + minor x 1000 + patch; a missing or non-integer part is 0.
    static long long VersionNumber(std::string_view version);

    // --- adverts ---
    void PrepareInterstitial();
    void HideAdBanner();
    void ShowAd_OnGameRetry();
    void ShowAd_OnPauseScreen();
    void ShowInterstitial(const std::string& adsId);
    void SetAdsTimeForPause();
    // A rewarded video starts loading (screens that offer one call it when shown).
    void RequestRewardAd();
    // Waits up to 20 s for the video with the loading overlay, then shows it;
    // callback(true) only when it was watched to its reward.
    void ShowRewardBasedVideo(CALLBACK_BOOLEAN callback);

    // --- purchases ---
    static bool InApp_HasNoAds();
    // The purchase flow: loading overlay, the store's purchase, then the
    // result alert; callback(result) once the player pressed its OK. While the
    // store is not ready an alert says so, and nothing is bought.
    // Each needs the application object (nothing happens without it).
    static void InApp_Item(CALLBACK_BOOLEAN callback, const std::string& productID, const std::string& title);
    static void InApp_BuyNoAds();
    // Restores the purchases and reports whether the ads removal is owned.
    static void InApp_Restore();

    // --- online services ---
    static inline Platform::DependencyStatus dependencyStatus = Platform::DependencyStatus::UnavailableOther;
    static bool IsCloudAvailable() { return dependencyStatus == Platform::DependencyStatus::Available; }
    static std::optional<std::string> CurrentUserId();
    // Logs how the task ended; true only when it finished.
    static bool LogTaskCompletion(const Platform::TaskResult& task, const std::string& operation);

    // --- analytics (sent only while the online services are available) ---
    static void Analytics_EarnVirtualCurrency(const std::string& name, int amount);
    static void Analytics_SpendVirtualCurrency(const std::string& name, int amount);
    static void Analytics_Login();
    static void Analytics_SignUp(const std::string& platform);
    static void Analytics_TutorialBegin();
    static void Analytics_TutorialComplete();
    // The level-up event (the overload keeps its historical name).
    static void Analytics_TutorialBegin(int level);
    // Sent directly, whatever the services say (the start-up and rating funnels).
    static void SendEvent(const std::string& name);
    // Sent only while the online services are available.
    static void SendGatedEvent(const std::string& name, const std::vector<Platform::AnalyticsParameter>& parameters = {});

    // --- sharing, mail, rating, notifications ---
    void InitShareImage();
    void InitSocialSdk();
    // Shares the picture (none: the text alone) with the text "SHARE_SUBJECT"
    // and the download link, and tells the player where the picture went or
    // that nothing was shared. True only when the share happened.
    bool ShareWithNative(const Platform::RgbImage* picture);
    // The support mail to HELP_TO; a signed-in player's user id leads the body.
    static void SendEmail();
    // The support mail's "mailto:" link, every part escaped.
    static std::string SupportMailLink(const std::string& to, const std::string& subject, const std::string& body,
                                       const std::optional<std::string>& userId);
    // URL query encoding (UTF-8, form encoding) with spaces as "%20".
    static std::string EscapeURL(std::string_view text);
    // The review question, then the rating request.
    void ShowEnjoy();
    void ShowRateUs();

    // --- game services: inert here (no sign-in starts, no screen opens, nothing is posted) ---
    // The remote-configuration value ENABLE_GOOGLE_PLAY reads as 1.
    static bool IsEnabledSocialLogin();
    static void Social_Login();
    static void Social_Logout() {}
    // A player who is not signed in is sent to Social_Login.
    static void Social_ShowAchivementsUI();
    static void Social_ShowLeaderboardUI();
    // The stage cleared (boardID, "5x5_12") and its solve time in seconds (score), to the boards.
    static void Social_PostLeaderboard(const std::string& boardID, long long score);
    virtual void Google_Login() {}
    virtual void Google_Logout() {}
    virtual void Google_ShowLeaderboardUI() {}
    virtual void Google_ShowAchievementsUI() {}
    virtual void Google_DoPostScore(const std::string&, long long) {}
    virtual void Google_DoAchievementIncrement(const std::string&, int) {}
    virtual void Google_DoAchievement(const std::string&) {}
    static void RegistLocalNotification(int id, const std::string& title, const std::string& body,
                                        const Platform::DateTime& fireTime);
    static void CancelAllLocalNotification();

    // --- stored settings ("AppCommon." + name; IsReviewAsk is "IsReviewAsk" +
    // the app's version text, so every new version asks again) ---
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
    // Accessibility: the high-contrast look and the larger text; setting one
    // also changes the screens at once (Platform::Look).
    static bool HighContrast();
    static void SetHighContrast(bool value);
    static bool LargeText();
    static void SetLargeText(bool value);
    // The stored accessibility settings put on the screens (start-up).
    static void ApplyLook();
    // F11 and Alt+Return: full screen on or off.
    static void ToggleFullScreen();

    // The current text language: an in-memory copy; setting it also stores it.
    static ELanguage Language() { return AppFacts::Language(); }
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

    // Forgets the application object and the run's static state (tests).
    static void ResetForTests();

protected:
    static void SetInstance(AppCommon* app) { _instance = app; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    Platform::Routine Co_DelayCall(CALLBACK_VOID method, float time);
    Platform::Routine Co_ShowInterstitial(std::string adsId);
    Platform::Routine Co_RewardBasedVideo(CALLBACK_BOOLEAN callback);

    static inline AppCommon* _instance = nullptr;
    uint64_t focusListener_ = 0;
    Platform::RoutineHandle interstitialRoutine_;
    Platform::RoutineHandle rewardRoutine_;
};

} // namespace App
