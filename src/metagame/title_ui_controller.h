// The title controller: the game's main screen and the daily stage flow.
//
// It switches between the title screen and the in-game screen, shows the
// post of today's puzzle in one of four looks (New, Played, CountDown,
// CommingSoon), decides which stage file is played next and what a further
// play costs, starts every play and replay, and serves the title's buttons
// (sound, ads removal, ranking, achievements, the daily-bonus count-down and
// the loading overlay). The end of a play and its popups and payouts live in
// play_end.cpp; the post and its modes in title_ui_controller_post.cpp, the
// replay row in _replay.cpp, the count-downs in _timers.cpp, the buttons in
// _buttons.cpp, the keyboard in _keys.cpp, the daily bonus in _daily_bonus.cpp, the inbox, restore and account buttons
// in _online.cpp; title_ui_controller.cpp keeps the lifecycle, the prices and
// the start of a play.
//
// A play-day holds five daily slots played in order (5x5, 7x7, 9x9, 10x10,
// 11x11); the first three are free, the fourth and fifth are bought, and a
// play-day starts at 23:00 local time.
//
// Scene: scenes/title, node "Title" (controller "MetaGame.UIController"). The
// node stays active while a stage is played (its routines take the stage's
// screenshot); m_Title under it is the title screen. The in-game screen has
// its own scene and is shown through InGame::UIController::SetVisible.
//
// One controller for the run (UIController::singleton); the static operations
// act on it. Main thread only.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/title_screen.h"
#include "platform/capture.h"
#include "platform/component.h"
#include "platform/geometry.h"
#include "platform/local_clock.h"
#include "platform/routine.h"

namespace Platform {
class Animator;
class Button;
class Image;
class Node;
class SceneBinder;
class Text;
} // namespace Platform

namespace MetaGame {

// What a daily slot plays: its grid size and the row of its timed mission.
struct DailySlot {
    int size = 0;
    int missionRow = 0;
};

// The timed mission of a slot as a play takes it.
struct SlotMission {
    bool isComplete = false;  // already won in this play-day
    int time = 60;            // seconds allowed
    int reward = 0;           // coins
};

class UIController : public Platform::Behaviour {
public:
    static inline UIController* singleton = nullptr;

    static constexpr int kSlotCount = 5;
    static constexpr int kFreePlays = 3;
    static constexpr int kRolloverHour = 23;
    static constexpr int kNoFurtherPlay = INT_MAX;
    static inline const std::string kStagePrefix = "text/level/season1_";

    // --- fields set in the scene ---
    Platform::Node* m_Title = nullptr;
    Platform::Node* m_Loading = nullptr;
    Platform::Text* m_RemaindTime = nullptr;
    Platform::Text* m_PlayCost = nullptr;
    Platform::Text* m_PlayCostLabel = nullptr;
    Platform::Node* m_MsgNew = nullptr;
    Platform::Node* m_Msg = nullptr;
    Platform::Node* m_NoAds = nullptr;
    Platform::Node* m_SoundOn = nullptr;
    Platform::Node* m_SoundOff = nullptr;
    std::vector<Platform::Node*> m_PostOnImgs;
    std::vector<Platform::Node*> m_PostOn2Imgs;
    std::vector<Platform::Node*> m_PostOffImgs;
    Platform::Node* m_ReplayButtons = nullptr;
    std::vector<Platform::Node*> m_ReplayOnbuttons;
    std::vector<Platform::Node*> m_ReplayLabels;
    Platform::Node* m_PostObj = nullptr;
    std::vector<Platform::Image*> m_MissionMarks;
    Platform::Animator* m_BonusAnimator = nullptr;
    Platform::Node* m_DailyBonusBtn = nullptr;
    Platform::Text* m_DailyBonusLabel = nullptr;

    // --- state ---
    // The end of the post's count-down.
    Platform::DateTime nextAvailableTime;
    bool _isLoading = false;
    // The slot being replayed.
    int _todayReplayStage = 0;
    // The last play's screenshot; shared with the stage-clear popup, released
    // by whichever drops it last.
    std::shared_ptr<const Platform::RgbImage> screenShot;
    // Coins of the mission the last daily play won (0: none).
    int _missionReward = 0;
    // The clear reward paid with the last stage end.
    int _clearReward = 0;
    // Game time when the stage being played started, for its solve time.
    double _stageStartTime = 0;

    // The number of messages in the inbox; none: no inbox, no marker.
    static inline std::function<int()> messageCount;

    explicit UIController(Platform::SceneBinder& binder);
    ~UIController() override;

    // --- the post and the stage names ---
    virtual void SetPost();
    virtual std::string GetStageNamePrefix() { return kStagePrefix; }
    // "{0}x{0}_{1}" of the next stage of slot TodayPlayCount; "0x0_0" and
    // size 0 outside the five slots.
    virtual std::string GetStageName(int& size);
    // The stage that slot today_stage finished last.
    virtual std::string GetReplayStageName(int today_stage, int& size);

    // The price of the next play; kNoFurtherPlay when the price table has no
    // entry for TodayPlayCount.
    int GetPlayCost() const;
    // The price of a play bought after the last priced slot, which starts the
    // next play-day at once: the last entry of the price table.
    static int GetNextPlayDayCost();

    static DailySlot Slot(int slot);
    static SlotMission MissionOf(int slot);

    // Play-day rollover: TodayPlayCount goes back to 0 once the 23:00
    // boundary lies between the last play and now. True when it rolled.
    static bool RollOverPlayDay();
    // The name of the play-day that time lies in: the date of the day it runs into.
    static std::string PlayDayOf(const Platform::DateTime& time);
    // The daily streak as of now (statistics).
    static int CurrentStreak();

    // --- screens ---
    static void ShowTitle();
    static void ShowIngame();
    static void Refresh();
    static void PlayIngame();
    static void RePlayIngame(int day);

    // --- buttons ---
    static void OnPlay();
    static void OnPlayAds();
    static void OnStageReplay(int day);
    static void OnSoundOn();
    static void OnSoundOff();
    static void OnNoAds();
    static void OnRanking();
    static void OnAchivement();
    static void OnTimeReset();
    // Once per day of the month: the drawn reward, paid when its alert closes,
    // with the offer to earn twice as much on top by a rewarded advert.
    static void OnClickDailyBonus();

    // --- online: the inbox, the restore and the account (title_ui_controller_online.cpp) ---
    static void OnClickMsg();
    Platform::Routine Co_LoadMsg();
    static void OnClickServerSync();
    Platform::Routine Co_FetchUserData();
    static void OnClickAccount();
    // The gear: the option popup.
    static void OnOption();

    // --- loading overlay and messages ---
    static void ShowLoading();
    static void HideLoading();
    static bool isLoading() { return singleton && singleton->_isLoading; }
    static void ShowMessage(const std::string& text, const std::string& label, std::function<void()> ok);

    void InvokePlayBgm();
    Platform::Routine Co_DelayCall(std::function<void()> callback, float time);

    // --- the end of a play (play_end.cpp) ---
    static void OnPlayEnd(bool isMissionComplete);
    static void OnRePlayEnd(bool isMissionComplete);
    // Waits for the end of the frame, copies the playground's pixels into
    // screenShot, then calls callback.
    Platform::Routine Co_ScreenShot(std::function<void()> callback);
    static void DestroyScreenShot();

    // --- the post's looks and timers ---
    void SetModePostNew();
    void SetModePostPlayed();
    void SetModePostCountDown();
    void SetModePostCommingSoon();
    void SetReplayButtons();
    void SetDailyBonusActive();
    Platform::Routine Co_Timer();
    Platform::Routine Co_BonusTimer();

    // The post's count-down text for the time left.
    static std::string FormatRemainTime(double seconds);
    // The daily-bonus label for s whole seconds left ("" once it is due).
    static std::string FormatBonusTime(long long s);

    // Registers the "MetaGame.UIController" controller of the scene files.
    static void RegisterController();

    // What Return presses on the title: the post's shown play button, or none.
    Platform::Button* PostPlayButton() const;
    // The title's keys each frame (title_ui_controller_keys.cpp).
    void HandleKeys();

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    // What the start-up and the in-game screen see of the title.
    class TitleView : public App::TitleScreen {
    public:
        void ShowLoading() override { UIController::ShowLoading(); }
        void HideLoading() override { UIController::HideLoading(); }
        void ShowTitle() override { UIController::ShowTitle(); }
        void Refresh() override { UIController::Refresh(); }
        void ShowTopHud() override;
    };

    void ShowGroup(const std::vector<Platform::Node*>& group, bool show, int except = -1);
    // False when the stage could not start: back on the title with an alert.
    bool StartPlay(const std::string& stageName, int size, int slot, const SlotMission& mission, bool placeCoin,
                   std::function<void(bool)> onEnd);
    void ShowClearPopups();
    void ShowReplayPopups(int missionReward);
    static void UploadProfile();
    void BindButtons();
    // Moves the title's upper half below a banner strip at the top edge and
    // its lower half above one at the bottom, and back when it hides
    // (title_ui_controller_banner.cpp).
    void KeepClearOfBanner();

    // A child of the title's safe area as the scene placed it.
    struct PlacedChild {
        Platform::Node* node = nullptr;
        Platform::Vector2 position;
        bool upperHalf = false;
    };
    std::vector<PlacedChild> placed_;
    Platform::Vector2 bannerShift_;

    TitleView titleView_;
    Platform::RoutineHandle timerRoutine_;
    Platform::RoutineHandle bonusRoutine_;
    Platform::RoutineHandle loadMsgRoutine_;
    Platform::RoutineHandle fetchUserRoutine_;
};

} // namespace MetaGame
