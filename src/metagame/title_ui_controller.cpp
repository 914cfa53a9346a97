#include "metagame/title_ui_controller.h"

#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "app/app_common.h"
#include "app/iap_manager.h"
#include "app/wordlace.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "data/reward_tables.h"
#include "data/server_static.h"
#include "data/wl_user.h"
#include "metagame/title_services.h"
#include "metagame/top_hud.h"
#include "platform/animator.h"
#include "platform/button.h"
#include "platform/image.h"
#include "platform/logger.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "platform/scene_file.h"
#include "platform/text.h"
#include "puzzle/engine.h"
#include "puzzle/ingame_ui_controller.h"
#include "ui/popup_alert.h"
#include "ui/popup_manager.h"
#include "ui/sound_manager.h"
#include "ui/wl_sound_manager.h"

namespace MetaGame {

using App::SoundManager;
using Platform::DateTime;
using Platform::LocalClock;
using Platform::Node;
using Server::Static::GameSystems;
using Server::Static::Mission;
using Statics::ServerStatic;
using VornUtil::ExtensionMethod;

namespace {

constexpr DailySlot kSlots[UIController::kSlotCount] = {{5, 1}, {7, 2}, {9, 3}, {10, 4}, {11, 4}};
constexpr int kResetHourRow = static_cast<int>(GameSystems::ID::PLAY_RESET_TIME_HOUR);
constexpr int kPlayCostRow = static_cast<int>(GameSystems::ID::PLAY_COST);
constexpr const char* kBonusBounce = "BottomBounce";

void SetActive(Node* node, bool active) {
    if (node) node->SetActive(active);
}

void SetText(Platform::Text* label, const std::string& text) {
    if (label) label->SetText(text);
}

App::AppCommon* AppObject() { return App::AppCommon::instance(); }

std::string GameSystemsRow(int id) {
    const auto row = ServerStatic::Get<GameSystems>(id);
    if (!row) {
        Debug::LogErrorf("[MetaGame.UIController] CRITICAL_ERROR no game_systems row {}", id);
        return {};
    }
    return row->value;
}

// The entries of the price list, split at ";" (an empty entry reads 0).
std::vector<int> PlayCosts() {
    std::vector<int> costs;
    const std::string text = GameSystemsRow(kPlayCostRow);
    size_t start = 0;
    while (true) {
        const size_t end = text.find(';', start);
        costs.push_back(ExtensionMethod::IntValue(std::string_view(text).substr(start, end - start)));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return costs;
}

// Calls handler when any button node called name under root is clicked.
void OnClick(Node* root, std::string_view name, const std::function<void()>& handler) {
    if (!root) return;
    for (const auto& child : root->children()) {
        if (child->name() == name) {
            if (auto* button = child->GetComponent<Platform::Button>()) button->onClick.AddListener(handler);
        }
        OnClick(child.get(), name, handler);
    }
}

void OnClick(Node* node, const std::function<void()>& handler) {
    if (auto* button = node ? node->GetComponent<Platform::Button>() : nullptr) button->onClick.AddListener(handler);
}

} // namespace

UIController::UIController(Platform::SceneBinder& binder) {
    BIND_FIELD(binder, m_Title);
    BIND_FIELD(binder, m_Loading);
    BIND_FIELD(binder, m_RemaindTime);
    BIND_FIELD(binder, m_PlayCost);
    BIND_FIELD(binder, m_PlayCostLabel);
    BIND_FIELD(binder, m_MsgNew);
    BIND_FIELD(binder, m_Msg);
    BIND_FIELD(binder, m_NoAds);
    BIND_FIELD(binder, m_SoundOn);
    BIND_FIELD(binder, m_SoundOff);
    BIND_FIELD(binder, m_PostOnImgs);
    BIND_FIELD(binder, m_PostOn2Imgs);
    BIND_FIELD(binder, m_PostOffImgs);
    BIND_FIELD(binder, m_ReplayButtons);
    // The replay buttons carry the handler's name: OnStageReplay/0 .. /4.
    binder.Bind("OnStageReplay", m_ReplayOnbuttons);
    BIND_FIELD(binder, m_ReplayLabels);
    BIND_FIELD(binder, m_PostObj);
    BIND_FIELD(binder, m_MissionMarks);
    BIND_FIELD(binder, m_BonusAnimator);
    BIND_FIELD(binder, m_DailyBonusBtn);
    BIND_FIELD(binder, m_DailyBonusLabel);
}

UIController::~UIController() {
    if (singleton == this) singleton = nullptr;
}

void UIController::Awake() {
    singleton = this;
    RegisterInvokable("DestroyScreenShot", [] { DestroyScreenShot(); });
    BindButtons();
}

void UIController::BindButtons() {
    OnClick(node(), "OnPlay", [] { OnPlay(); });
    OnClick(node(), "OnPlayAds", [] { OnPlayAds(); });
    OnClick(node(), "OnRanking", [] { OnRanking(); });
    OnClick(node(), "OnAchivement", [] { OnAchivement(); });
    OnClick(m_SoundOn, [] { OnSoundOn(); });
    OnClick(m_SoundOff, [] { OnSoundOff(); });
    OnClick(m_NoAds, [] { OnNoAds(); });
    for (size_t i = 0; i < m_ReplayOnbuttons.size(); ++i) {
        OnClick(m_ReplayOnbuttons[i], [day = static_cast<int>(i)] { OnStageReplay(day); });
    }
}

void UIController::OnEnable() {
    singleton = this;
    App::Wordlace::SetTitleScreen(&titleView_);
    // Before the tables are in there is nothing to show; the start-up shows the title then.
    if (ServerStatic::initialized) ShowTitle();
}

void UIController::OnDestroy() {
    if (App::Wordlace::titleScreen() == &titleView_) App::Wordlace::SetTitleScreen(nullptr);
    if (singleton == this) singleton = nullptr;
}

// --- slots, stage names and prices ---

DailySlot UIController::Slot(int slot) { return slot >= 0 && slot < kSlotCount ? kSlots[slot] : DailySlot{}; }

SlotMission UIController::MissionOf(int slot) {
    SlotMission mission;
    if (slot < 0 || slot >= kSlotCount) return mission;
    mission.isComplete = WLUser::Mission(slot + 1);
    if (const auto row = ServerStatic::Get<Mission>(kSlots[slot].missionRow)) {
        mission.time = row->time;
        mission.reward = row->reward;
    } else {
        Debug::LogErrorf("[MetaGame.UIController] CRITICAL_ERROR no mission row {}", kSlots[slot].missionRow);
    }
    return mission;
}

std::string UIController::GetStageName(int& size) {
    const int slot = WLUser::TodayPlayCount();
    size = Slot(slot).size;
    if (size == 0) return "0x0_0";
    return fmt::format("{0}x{0}_{1}", size, WLUser::LastPlayStep(slot + 1) + 1);
}

std::string UIController::GetReplayStageName(int today_stage, int& size) {
    size = Slot(today_stage).size;
    if (size == 0) return "0x0_0";
    return fmt::format("{0}x{0}_{1}", size, WLUser::LastPlayStep(today_stage + 1));
}

int UIController::GetPlayCost() const {
    const std::vector<int> costs = PlayCosts();
    const int today = WLUser::TodayPlayCount();
    if (today >= 0 && today < static_cast<int>(costs.size())) return costs[static_cast<size_t>(today)];
    return kNoFurtherPlay;
}

int UIController::GetNextPlayDayCost() {
    const std::vector<int> costs = PlayCosts();
    return costs.empty() ? kNoFurtherPlay : costs.back();
}

// --- the play-day and the post ---

bool UIController::RollOverPlayDay() {
    const DateTime last = WLUser::LastPlayTime();
    const DateTime now = LocalClock::Now();
    bool roll = false;
    if (last.Date() == now.Date()) {
        roll = last.hour < kRolloverHour && now.hour >= kRolloverHour;
    } else {
        roll = now.SecondsSince(last) > kRolloverHour * 3600.0 || last.hour < kRolloverHour;
    }
    if (roll) WLUser::SetTodayPlayCount(0);
    return roll;
}

void UIController::SetPost() {
    if (timerRoutine_) StopRoutine(timerRoutine_);
    timerRoutine_ = {};
    const int resetHour = ExtensionMethod::IntValue(GameSystemsRow(kResetHourRow));
    nextAvailableTime = LocalClock::Today().AddHours(resetHour);
    // Once today's reset hour is behind, the count-down runs to tomorrow's.
    if (nextAvailableTime <= LocalClock::Now()) nextAvailableTime = nextAvailableTime.AddDays(1);
    RollOverPlayDay();

    if (WLUser::LastPlayStep_1() >= App::Wordlace::MAX_STAGE) {
        SetModePostCommingSoon();
        return;
    }
    const int today = WLUser::TodayPlayCount();
    if (today == 0) {
        SetModePostNew();
    } else if (WLUser::PaidPlayCount() == WLUser::PlayCount() || today < kFreePlays) {
        SetModePostPlayed();
    } else {
        SetModePostCountDown();
    }
    SetReplayButtons();
    if (WLUser::LastDailyBonusTime().DayOfMonth() == LocalClock::Today().DayOfMonth()) {
        if (bonusRoutine_) StopRoutine(bonusRoutine_);
        bonusRoutine_ = StartRoutine(Co_BonusTimer());
    } else {
        SetDailyBonusActive();
    }
}

void UIController::ShowGroup(const std::vector<Node*>& group, bool show, int except) {
    for (size_t i = 0; i < group.size(); ++i) SetActive(group[i], show && static_cast<int>(i) != except);
}

void UIController::SetModePostNew() {
    ShowGroup(m_PostOn2Imgs, false);
    ShowGroup(m_PostOffImgs, false);
    ShowGroup(m_PostOnImgs, true);
}

void UIController::SetModePostPlayed() {
    ShowGroup(m_PostOnImgs, false);
    ShowGroup(m_PostOffImgs, false);
    ShowGroup(m_PostOn2Imgs, true);
}

void UIController::SetModePostCountDown() {
    ShowGroup(m_PostOnImgs, false);
    ShowGroup(m_PostOn2Imgs, false);
    const int price = GetPlayCost();
    // Element 1 carries the paid play.
    ShowGroup(m_PostOffImgs, true, price == kNoFurtherPlay ? 1 : -1);
    SetText(m_PlayCost, std::to_string(price));
    SetText(m_PlayCostLabel, ExtensionMethod::Locale("TITLE_LEBEL_CONTINUE"));
    if (timerRoutine_) StopRoutine(timerRoutine_);
    timerRoutine_ = StartRoutine(Co_Timer());
}

void UIController::SetModePostCommingSoon() {
    ShowGroup(m_PostOnImgs, false);
    ShowGroup(m_PostOn2Imgs, false);
    ShowGroup(m_PostOffImgs, true, 1);
    SetText(m_RemaindTime, ExtensionMethod::Locale("MAIN_COMMING_SOON"));
}

void UIController::SetReplayButtons() {
    std::vector<bool> marked(m_MissionMarks.size(), false);
    for (size_t i = 0; i < m_MissionMarks.size() && i < kSlotCount; ++i) {
        marked[i] = WLUser::Mission(static_cast<int>(i) + 1);
        if (m_MissionMarks[i]) m_MissionMarks[i]->SetEnabled(marked[i]);
    }
    const int today = WLUser::TodayPlayCount();
    SetActive(m_ReplayButtons, today != 0);
    for (size_t i = 0; i < m_ReplayOnbuttons.size(); ++i) {
        const bool played = static_cast<int>(i) < today;
        SetActive(m_ReplayOnbuttons[i], played);
        if (i < m_ReplayLabels.size()) SetActive(m_ReplayLabels[i], played && !(i < marked.size() && marked[i]));
    }
}

std::string UIController::FormatRemainTime(double seconds) {
    const long long s = static_cast<long long>(std::floor(seconds));
    return fmt::format("다음 문제까지\n<color=#e8742a><size=50>{0:02}:{1:02}:{2:02} 남음</size></color>", s / 3600,
                       s / 60 % 60, s % 60);
}

Platform::Routine UIController::Co_Timer() {
    while (true) {
        const double remaining = nextAvailableTime.SecondsSince(LocalClock::Now());
        if (remaining < 0) {
            // SetPost stops the running count-down: this one is ending anyway.
            timerRoutine_ = {};
            SetPost();
            co_return;
        }
        SetText(m_RemaindTime, FormatRemainTime(remaining));
        co_await Platform::WaitForSeconds{1};
    }
}

std::string UIController::FormatBonusTime(long long s) {
    if (s > 3600) return fmt::format("{0:02}:{1:02}:{2:02}", s / 3600, s / 60 % 60, s % 60);
    if (s > 60) return fmt::format("{0:02}:{1:02}", s / 60, s % 60);
    if (s <= 0) return {};
    return fmt::format("{0}초", s);
}

Platform::Routine UIController::Co_BonusTimer() {
    if (m_BonusAnimator) {
        m_BonusAnimator->Stop();
        m_BonusAnimator->SetEnabled(false);
    }
    const DateTime target = LocalClock::Today().AddDays(1);
    while (true) {
        const DateTime now = LocalClock::Now();
        const std::string label =
            target.DayOfMonth() == now.DayOfMonth()
                ? std::string()
                : FormatBonusTime(static_cast<long long>(std::floor(target.SecondsSince(now))));
        if (label.empty()) {
            bonusRoutine_ = {};
            SetDailyBonusActive();
            co_return;
        }
        SetText(m_DailyBonusLabel, label);
        co_await Platform::WaitForSecondsRealtime{1};
    }
}

void UIController::SetDailyBonusActive() {
    if (m_BonusAnimator) {
        m_BonusAnimator->SetEnabled(true);
        m_BonusAnimator->Play(kBonusBounce);
    }
    SetText(m_DailyBonusLabel, ExtensionMethod::Locale("DAILYBONUS_DONE"));
}

// --- screens ---

void UIController::ShowTitle() {
    UIController* self = singleton;
    if (!self) return;
    SoundManager::SetBgmPitch(1);
    SoundManager::SetBgmVolume(1);
    SoundManager::PlayBGM(WLSoundManager::BGM_title);
    SetActive(self->m_Title, true);
    InGame::UIController::SetVisible(false);
    const bool muted = SoundManager::IsMuteBGM();
    SetActive(self->m_SoundOff, !muted);
    SetActive(self->m_SoundOn, muted);
    SetActive(self->m_PostObj, true);
    SetActive(self->m_Msg, true);
    SetActive(self->m_DailyBonusBtn, true);
    SetActive(self->m_MsgNew, messageCount && messageCount() > 0);
    TopHud::Refresh();
    Refresh();
    App::AppCommon* app = AppObject();
    if (WLUser::PaidPlayCount() == WLUser::PlayCount() || WLUser::TodayPlayCount() < kFreePlays) {
        TopHud::Hide();
        if (app) app->ShowAdBanner();
    } else {
        TopHud::Show(0);
        if (app) app->HideAdBanner();
    }
}

void UIController::ShowIngame() {
    if (singleton) SetActive(singleton->m_Title, false);
    InGame::UIController::SetVisible(true);
}

void UIController::Refresh() {
    UIController* self = singleton;
    if (!self) return;
    SetActive(self->m_NoAds, !App::AppCommon::IsNoADS());
    self->SetPost();
    SetActive(self->m_MsgNew, messageCount && messageCount() > 0);
    if (!App::IapManager::IsInitialized()) SetActive(self->m_NoAds, false);
}

// The first step of every play and replay.
static void EnterStage() {
    TopHud::Hide();
    UIController::ShowIngame();
    SoundManager::PlayBGM(WLSoundManager::BGM_title);
    if (App::AppCommon* app = AppObject()) app->HideAdBanner();
    TitleServices::RequestRewardAd();
}

bool UIController::StartPlay(const std::string& stageName, int size, int slot, const SlotMission& mission,
                             bool placeCoin, std::function<void(bool)> onEnd) {
    WLUser::StageName = stageName;
    const std::string fileName = GetStageNamePrefix() + stageName;
    if (InGame::Engine::PlayGame(fileName, size, slot, mission.isComplete, mission.time, mission.reward, placeCoin,
                                 std::move(onEnd))) {
        return true;
    }
    // Nothing was played, so nothing is counted: back to the title with a word why.
    Debug::LogErrorf("[MetaGame.UIController] the stage {} could not be started", fileName);
    ShowTitle();
    ShowMessage(ExtensionMethod::Locale("STAGE_LOAD_FAIL"), ExtensionMethod::Locale("STAGECLEAR_LEBEL_OK"), nullptr);
    return false;
}

void UIController::PlayIngame() {
    UIController* self = singleton;
    if (!self) return;
    EnterStage();
    int size = 0;
    const std::string stageName = self->GetStageName(size);
    const int slot = WLUser::TodayPlayCount();
    const SlotMission mission = MissionOf(slot);
    const bool bonusCoinTaken = slot >= 0 && slot < kSlotCount && WLUser::BonusCoin(slot + 1);
    if (!self->StartPlay(stageName, size, slot, mission, !bonusCoinTaken, [](bool done) { OnPlayEnd(done); })) return;
    if (WLUser::TodayPlayCount() >= 2 && !WLUser::IsShowRewardVideo()) {
        if (App::AppCommon* app = AppObject()) app->ShowAd_OnGameClear();
    }
}

void UIController::RePlayIngame(int day) {
    UIController* self = singleton;
    if (!self) return;
    EnterStage();
    int size = 0;
    const std::string stageName = self->GetReplayStageName(day, size);
    self->_todayReplayStage = day;
    if (!self->StartPlay(stageName, size, day, MissionOf(day), false, [](bool done) { OnRePlayEnd(done); })) return;
    if (App::AppCommon* app = AppObject()) app->ShowAd_OnGameClear();
    self->SetReplayButtons();
}

// --- buttons ---

void UIController::OnPlay() {
    SoundManager::PlayFX_BTN();
    PlayIngame();
}

void UIController::OnPlayAds() {
    UIController* self = singleton;
    if (!self) return;
    SoundManager::PlayFX_BTN();
    const int price = self->GetPlayCost();
    if (WLUser::Cash() < price) {
        PopupManager::ShowPopup(std::string("PopupCashShop"));
        return;
    }
    WLUser::SetCash(WLUser::Cash() - price);
    if (price >= 1) SoundManager::PlayFX(WLSoundManager::SFX_use_coin, 0);
    App::AppCommon::Analytics_SpendVirtualCurrency("CASH", price);
    if (WLUser::TodayPlayCount() >= kSlotCount) {
        // The next play-day's first stage, bought now.
        WLUser::SetTodayPlayCount(0);
    } else {
        WLUser::SetPaidPlayCount(WLUser::PlayCount());
    }
    PlayIngame();
}

void UIController::OnStageReplay(int day) { RePlayIngame(day); }

// The button shows what a press does: m_SoundOff while sound plays.
static void SetSound(bool on) {
    SoundManager::PlayFX_BTN();
    if (UIController* self = UIController::singleton) {
        SetActive(self->m_SoundOff, on);
        SetActive(self->m_SoundOn, !on);
    }
    SoundManager::SetIsMuteBGM(!on);
    SoundManager::SetIsMuteSFX(!on);
}

void UIController::OnSoundOn() { SetSound(true); }
void UIController::OnSoundOff() { SetSound(false); }

void UIController::OnNoAds() {
    SoundManager::PlayFX_BTN();
    // The ads-removal offer; its popup is not part of this screen's scene yet.
    PopupManager::ShowPopup(std::string("PopupNoAds"));
}

void UIController::OnRanking() {
    SoundManager::PlayFX_BTN();
    TitleServices::Social_ShowLeaderboardUI();
}

void UIController::OnAchivement() {
    SoundManager::PlayFX_BTN();
    TitleServices::Social_ShowAchivementsUI();
}

void UIController::OnTimeReset() {
    if (!WLUser::IsTester()) return;
    WLUser::SetTodayPlayCount(0);
    ShowTitle();
}

// --- loading overlay, messages, music ---

void UIController::ShowLoading() {
    if (UIController* self = singleton; self && self->m_Loading) {
        // Above every screen and popup, wherever it was.
        self->m_Loading->SetParent(&Platform::Scene::Root());
        self->m_Loading->SetAsLastSibling();
        self->m_Loading->SetActive(true);
    }
    if (singleton) singleton->_isLoading = true;
}

void UIController::HideLoading() {
    if (!singleton) return;
    SetActive(singleton->m_Loading, false);
    singleton->_isLoading = false;
}

void UIController::ShowMessage(const std::string& text, const std::string& label, std::function<void()> ok) {
    PopupAlert* popup = PopupManager::ShowPopup<PopupAlert>();
    if (!popup) return;
    SetText(popup->m_Contents, text);
    SetText(popup->m_Label_BtnOK, label);
    popup->event_ok = std::move(ok);
}

void UIController::InvokePlayBgm() {
    SoundManager::SetBgmVolume(0.5f);
    SoundManager::PlayBGM(WLSoundManager::BGM_title);
}

Platform::Routine UIController::Co_DelayCall(std::function<void()> callback, float time) {
    co_await Platform::WaitForSeconds{time};
    if (callback) callback();
}

void UIController::RegisterController() {
    Platform::SceneFile::RegisterController("MetaGame.UIController", [](Node& node, Platform::SceneBinder& binder) {
        return node.AddComponent<UIController>(binder);
    });
}

} // namespace MetaGame
