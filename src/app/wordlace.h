// The game's application class: the staged start-up, the hooks into the
// title and in-game screens, and the game's service flows.
//
// Start-up (Init, run once when the object wakes): loading overlay, system
// set-up with the stored language, sound and music, then the static tables; when they are in,
// Co_InitProcess shows the title and runs adverts, purchases, notifications
// and push registration, with Co_InitializeCloud alongside. The funnel events
// "funnel_init_1" .. "funnel_init_6" and "funnel_init_1-1" .. "funnel_init_1-4"
// mark the steps.
//
// The members are defined by concern: wordlace.cpp (the start-up),
// wordlace_ads.cpp, wordlace_purchases.cpp, wordlace_online.cpp,
// wordlace_sharing.cpp and wordlace_last_question.cpp (notifications),
// wordlace_analytics.cpp; the construction and the hooks into the in-game
// screen sit with the composition in game/wordlace_screens.cpp.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string_view>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_common.h"
#include "data/reward_type.h"
#include "platform/online_services.h"
#include "platform/routine.h"

class WLDatabase;

namespace App {

class MessageStore;
class TitleScreen;

class Wordlace : public AppCommon {
public:
    static constexpr int MAX_STAGE = 250;
    static inline const std::string SEASSON = "s1_";
    using RewardType = ::RewardType;

    Wordlace();
    ~Wordlace() override;

    // Builds the application object on the node "Wordlace" under the canvas;
    // its Init runs at once. The screens (in-game, HUD, popups) must exist.
    static Wordlace* Create();
    static Wordlace* instance() { return dynamic_cast<Wordlace*>(AppCommon::instance()); }

    // The root address of the realtime database (the setting "database_url"), ending with "/".
    static std::string DATABASE_URL();

    // The title screen, once it exists; none until then.
    static void SetTitleScreen(TitleScreen* title);
    static TitleScreen* titleScreen();
    // What ShowTitle does while there is no title screen (the developer's
    // stage start); nothing by default.
    static void SetFirstScreen(std::function<void()> show);
    // Called once, when start-up has shown the first screen (notices over it).
    static void SetAfterFirstScreen(std::function<void()> then);
    // A language for this run instead of the stored one (a start option); none: the stored one.
    static void SetStartLanguage(std::optional<ELanguage> language);

    // --- hooks ---
    void Init() override;
    bool IsIngamePlaying() override;
    void ShowIngamePause() override;
    bool IsSupportLoadingQuit() override { return true; }
    void CloseLoading() override;
    void ShowAdBanner() override;
    void ShowLoading() override;
    void HideLoading() override;
    // The base's ownership check; a banner on screen goes once ads are removed.
    void CheckInApp() override;
    // The title after an ads-removal purchase: refreshed (its button hides
    // once ads are removed), and the offering popup closed.
    void OnBuyNoAds() override;
    void RefreshText() override;
    void ShowTitle() override;

    // The loader's completion: starts Co_InitProcess whatever the flag.
    void StartInitProcess(bool isSuccess);
    Platform::Routine Co_InitProcess();
    Platform::Routine Co_InitializeAds();
    Platform::Routine Co_InitializeIap();

    // --- purchases of the game: the small and the big coin pack ---
    static void InApp_Item_1();
    static void InApp_Item_2();
    Platform::Routine Co_InitializeCloud();

    // Plans the reminders: clues of the 5x5 stage after the next one.
    static void SetLocalNotification();
    // Up to nine reminder texts "Q." + clue + "?" from the tail of the level
    // file "text/level/" + fn, last clue first; nothing when there is no such file.
    static std::optional<std::vector<std::string>> GetLastQuestion(const std::string& fn);

    // --- online services of the game ---
    static void FetchUserData(const std::function<void(std::optional<std::string>)>& callback);
    static void FetchMessageData(std::function<void(const Platform::DataSnapshot&)> onComplete,
                                 std::function<void()> onFail);
    static void DeleteMessageData(const std::string& msgID, CALLBACK_BOOLEAN callback);
    // Removes the stored message on the service; only once that is confirmed
    // it pays its coins, opens its link and leaves the local store, so a
    // message pays at most once. callback(false) for an unknown message, a
    // failed removal or a message of no type.
    static void AcceptMessageData(const std::string& msgId, const CALLBACK_BOOLEAN& callback);
    // The inbox's message store, once it exists; none until then.
    static void SetMessageStore(MessageStore* store);
    static MessageStore* messageStore();

    // --- moving the account to another machine ---
    // A transfer code for the signed-in account; "" (and false) when there is none.
    static void RequestTransferCode(const std::function<void(bool ok, const std::string& code)>& callback);
    // Signs in as the code's account from now on.
    static void RedeemTransferCode(const std::string& code, const CALLBACK_BOOLEAN& callback);

    // --- analytics of the game (sent only while the online services are
    // available; the member names below are parts of the event names) ---
    enum class Analytics_Acquire { none, clear, ads, share, ads_shop, mission, daily_bonus, daily_bonus_extra, msg };
    enum class Analytics_Buy { none, small, big };
    enum class Analytics_UI_PATH {
        none, ranking, achievement, noads, stage_clear, daily_bonus, daily_bonus_extra, attend_bonus, attend_bonus_extra
    };
    enum class Analytics_UIFunnel {
        none, popup, purchase, complete, review, main, stageclear, daily_bonus, message, attend_bonus
    };

    // "stage_result_start" with "stage".
    static void Analytics_StageStart(const std::string& fileName);
    // "stage_result_success"; with the mission met also "bonus_mission_clear",
    // whose stage has every "_" replaced by "e".
    static void Analytics_StageClear(const std::string& fileName, bool isMissionClear);
    static void Analytics_CoinGetAcquire(Analytics_Acquire path, int amount);
    static void Analytics_CoinGetBuy(Analytics_Buy path, int amount);
    static void Analytics_UiClick(Analytics_UI_PATH path);
    static void Analytics_NoAds(Analytics_UIFunnel funnel);
    static void Analytics_Rate(Analytics_UIFunnel funnel);
    static void Analytics_Share();
    static void Analytics_DailyBonus();
    static void Analytics_RewardExtra(Analytics_UIFunnel path);
    static void Analytics_GiftTimer(const std::string& id);
    static void Analytics_Report();
    static void Analytics_PurchaseItemHint(const std::string& fileName);
    static void Analytics_UseItemHint(const std::string& fileName);
    static void Analytics_PurchaseStageExtend(const std::string& fileName);
    static void Analytics_StartPastStage(const std::string& fileName);
    static void Analytics_PurchaseNextStageDay(Analytics_UIFunnel path, const std::string& fileName);
    // "stage_comingsoon_season1", once per installation ("SEND_COMMINGSOON").
    static void Analytics_ComingSoon();
    // The stage parameter of the flows: SEASSON + the profile's StageName.
    static std::string AnalyticsStage();

    // Achievements, kept by the game services under their member names; no flow uses them yet.
    enum class AchievementID {
        Cake_Collection_1, Cake_Collection_2, Cake_Collection_3, Cake_Collection_4, Cake_Collection_5,
        Cake_Collection_6, Cake_Collection_7, Cake_Collection_8, Cake_Collection_9, Cake_Collection_10,
        Nice_Combo, Great_Combo, Fantastic_Combo, Awesome_Combo, Fabulous_Combo, Ultimate_Combo,
        Folk_Mania, Honey_Mania, Extend_Mania, Challenger, Login,
    };
    static void Social_IncreasAchievements(AchievementID achId, int cnt);
    static void Social_DoAchievements(AchievementID achId);
    // "Cake_Collection_1" .. "Login".
    static std::string_view AchievementName(AchievementID achId);

private:
    std::unique_ptr<WLDatabase> database_;
};

inline constexpr std::array<std::string_view, 9> kAcquireNames{
    "none", "clear", "ads", "share", "ads_shop", "mission", "daily_bonus", "daily_bonus_extra", "msg"};
inline constexpr std::array<std::string_view, 3> kBuyNames{"none", "small", "big"};
inline constexpr std::array<std::string_view, 9> kUiPathNames{
    "none", "ranking", "achievement", "noads", "stage_clear", "daily_bonus", "daily_bonus_extra", "attend_bonus",
    "attend_bonus_extra"};
inline constexpr std::array<std::string_view, 10> kUiFunnelNames{
    "none", "popup", "purchase", "complete", "review", "main", "stageclear", "daily_bonus", "message", "attend_bonus"};
constexpr std::span<const std::string_view> MemberNames(Wordlace::Analytics_Acquire) { return kAcquireNames; }
constexpr std::span<const std::string_view> MemberNames(Wordlace::Analytics_Buy) { return kBuyNames; }
constexpr std::span<const std::string_view> MemberNames(Wordlace::Analytics_UI_PATH) { return kUiPathNames; }
constexpr std::span<const std::string_view> MemberNames(Wordlace::Analytics_UIFunnel) { return kUiFunnelNames; }

} // namespace App
