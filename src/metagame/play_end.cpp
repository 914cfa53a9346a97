// The end of a play and of a replay: the day's counters, the mission flags,
// the interstitial pacing, the screenshot of the finished grid and the clear
// popups with their payouts, and the upload of the profile.
#include <cmath>

#include "app/app_common.h"
#include "app/wordlace.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "data/play_stats.h"
#include "data/wl_user.h"
#include "metagame/popup_reward_alert.h"
#include "metagame/popup_stage_clear.h"
#include "metagame/popup_stage_clear_reward.h"
#include "metagame/title_ui_controller.h"
#include "metagame/top_hud.h"
#include "platform/capture.h"
#include "platform/frame_clock.h"
#include "platform/kv_store.h"
#include "platform/logger.h"
#include "platform/text.h"
#include "puzzle/ingame_ui_controller.h"
#include "ui/popup_manager.h"

namespace MetaGame {

using Server::Static::GameSystems;
using VornUtil::ExtensionMethod;

namespace {

constexpr const char* kDestroyScreenShot = "DestroyScreenShot";
constexpr float kScreenShotGrace = 1.0f;

// The slot's mission, won now for the first time in this play-day: its
// banner shows as completed and its flag is set. The mission's coins, or 0.
int TakeMission(int slot, bool isMissionComplete) {
    if (!isMissionComplete || WLUser::Mission(slot + 1)) return 0;
    const SlotMission mission = UIController::MissionOf(slot);
    TopHud::ShowMissionFx(mission.reward, mission.time, true);
    WLUser::SetMission(slot + 1, true);
    // A slot whose mission row is missing still records the win, and pays nothing.
    return std::max(mission.reward, 0);
}

bool IsSlot(int slot) { return slot >= 0 && slot < UIController::kSlotCount; }

// Whole seconds since the stage started, at least one.
int SolveSeconds(double startTime) {
    return static_cast<int>(std::max(1.0, std::round(Platform::Time::time() - startTime)));
}

void ShowAdOnGameClear() {
    if (App::AppCommon* app = App::AppCommon::instance()) app->ShowAd_OnGameClear();
}

// After the close event, the controller keeps the screenshot one more second.
void DropScreenShotLater(Popup& popup) {
    popup.event_close = [] {
        if (UIController::singleton) UIController::singleton->Invoke(kDestroyScreenShot, kScreenShotGrace);
    };
}

} // namespace

void UIController::OnPlayEnd(bool isMissionComplete) {
    UIController* self = singleton;
    if (!self) return;
    App::Wordlace::Analytics_StageClear(App::Wordlace::AnalyticsStage(), isMissionComplete);
    const int slot = WLUser::TodayPlayCount();
    self->_missionReward = 0;
    self->_clearReward = ExtensionMethod::IntValue(GameSystems::Get(GameSystems::ID::PLAY_REWARD));
    const int solveSeconds = SolveSeconds(self->_stageStartTime);
    bool showAd = false;
    {
        // The stage end is stored whole or not at all: a kill part way must not keep
        // the progress and lose the coins it earned.
        Platform::Prefs::Transaction stageEnd;
        if (IsSlot(slot)) {
            const bool missionTaken = isMissionComplete && !WLUser::Mission(slot + 1);
            self->_missionReward = TakeMission(slot, isMissionComplete);
            WLUser::SetLastPlayStep(slot + 1, WLUser::LastPlayStep(slot + 1) + 1);
            PlayStats::RecordClear(slot + 1, solveSeconds, PlayDayOf(Platform::LocalClock::Now()));
            if (missionTaken) PlayStats::RecordMission(slot + 1);
        } else {
            Debug::LogError("[MetaGame.UIController.OnPlayEnd()] CRITICAL_ERROR");
        }
        const bool paced = slot > 1 && !WLUser::IsShowRewardVideo() && WLUser::PlayCount() > 2;
        showAd = (isMissionComplete && slot > 1) || paced;
        WLUser::SetPlayCount(WLUser::PlayCount() + 1);
        WLUser::SetTodayPlayCount(WLUser::TodayPlayCount() + 1);
        WLUser::SetLastPlayTime(Platform::LocalClock::Now());
        WLUser::SetCash(WLUser::Cash() + self->_clearReward + self->_missionReward);
    }
    if (IsSlot(slot)) App::AppCommon::Social_PostLeaderboard(WLUser::StageName, solveSeconds);
    self->CancelInvoke(kDestroyScreenShot);
    // The advert is drawn in the game's own window: it opens once the board is
    // captured, or the clear popup would show (and share) the advert.
    self->StartRoutine(self->Co_ScreenShot([self, showAd] {
        if (showAd) ShowAdOnGameClear();
        self->ShowClearPopups();
    }));
}

void UIController::ShowClearPopups() {
    if (auto* clear = PopupManager::ShowPopup<PopupStageClear>()) {
        clear->SetCost(GetPlayCost());
        clear->SetShare(screenShot);
        DropScreenShotLater(*clear);
    }
    // Paid with the stage end; the popup shows and records it.
    if (auto* reward = PopupManager::ShowPopup<PopupStageClearReward>()) reward->ShowReward(_clearReward, _missionReward);
    UploadProfile();
}

void UIController::OnRePlayEnd(bool isMissionComplete) {
    UIController* self = singleton;
    if (!self) return;
    self->CancelInvoke(kDestroyScreenShot);
    const int day = self->_todayReplayStage;
    int missionReward = 0;
    bool missionTaken = false;
    if (IsSlot(day)) {
        missionTaken = isMissionComplete && !WLUser::Mission(day + 1);
        // The mission's flag and its coins together.
        Platform::Prefs::Transaction missionWon;
        missionReward = TakeMission(day, isMissionComplete);
        if (missionTaken) {
            PlayStats::RecordMission(day + 1);
            WLUser::SetCash(WLUser::Cash() + missionReward);
        }
    } else {
        Debug::LogError("[MetaGame.UIController.OnPlayEnd()] CRITICAL_ERROR");
    }
    self->StartRoutine(self->Co_ScreenShot([self, missionTaken, missionReward] {
        if (missionTaken) ShowAdOnGameClear();
        self->ShowReplayPopups(missionTaken ? missionReward : -1);
    }));
}

// missionReward < 0: no mission was won in the replay; otherwise it is paid already.
void UIController::ShowReplayPopups(int missionReward) {
    if (auto* clear = PopupManager::ShowPopup<PopupStageClear>()) {
        clear->SetExitOnlyState();
        clear->SetShare(screenShot);
        DropScreenShotLater(*clear);
    }
    if (missionReward < 0) return;
    if (auto* alert = PopupManager::ShowPopup<PopupRewardAlert>()) {
        alert->SetReward(RewardType::Coin, missionReward, false);
        if (alert->m_Title) alert->m_Title->SetText(ExtensionMethod::Locale("MISSION_REWARD_TITLE"));
        alert->event_close = [] { TopHud::HideMissionFx(); };
        alert->event_ok = [] { TopHud::HideMissionFx(); };
    }
    App::AppCommon::Analytics_EarnVirtualCurrency("CASH", missionReward);
    UploadProfile();
}

Platform::Routine UIController::Co_ScreenShot(std::function<void()> callback) {
    co_await Platform::EndOfFrame{};
    const Platform::Rect area = InGame::UIController::GetPlayGroundRectInScreenSpace();
    const Platform::RectInt pixels{static_cast<int>(std::lround(area.x)), static_cast<int>(std::lround(area.y)),
                                   static_cast<int>(std::lround(area.width)), static_cast<int>(std::lround(area.height))};
    if (auto image = Platform::Capture::ScreenRect(pixels)) {
        screenShot = std::make_shared<const Platform::RgbImage>(std::move(*image));
    } else {
        // The popups still open, without a picture.
        Debug::LogWarning("[MetaGame.UIController] no screenshot of the playground");
        screenShot.reset();
    }
    if (callback) callback();
}

void UIController::DestroyScreenShot() {
    if (singleton) singleton->screenShot.reset();
}

void UIController::UploadProfile() {
    App::AppCommon* app = App::AppCommon::instance();
    if (!app) return;
    if (!App::AppCommon::IsCloudAvailable()) {
        Debug::Log("Cloud_SyncDataBase: the online services are unavailable; the profile stays on this device");
    }
    app->Cloud_SyncDataBase(nullptr, App::Wordlace::DATABASE_URL(), WLUser::ToJsonString());
}

} // namespace MetaGame
