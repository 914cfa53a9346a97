/*
 * Runs the title screen and the way into a stage. ShowTitle() and ShowIngame() swap the two
 * screens, with Refresh() settling the buttons. PlayIngame() takes the slot from
 * WLUser::TodayPlayCount, gathers its stage name, mission and bonus coin, and hands them to
 * StartPlay(), which returns to the title if the engine refuses. The static screen methods work on
 * singleton, claimed in Awake() and OnEnable(), and skip what needs it while there is none. Slots
 * count from 0 here but from 1 in the WLUser calls that take one, hence the slot + 1.
 */
#include "metagame/title_ui_controller.h"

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
#include "metagame/title_top_row.h"
#include "metagame/title_ui_controller_detail.h"
#include "metagame/top_hud.h"
#include "platform/frame_clock.h"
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

using namespace detail;
using App::SoundManager;
using Platform::Node;
using Server::Static::GameSystems;
using Server::Static::Mission;
using Statics::ServerStatic;
using VornUtil::ExtensionMethod;

namespace {

// Indexed by slot from 0, as {grid size, mission row}; slots 3 and 4 share mission row 4 and so
// its time and reward.
constexpr DailySlot kSlots[UIController::kSlotCount] = {{5, 1}, {7, 2}, {9, 3}, {10, 4}, {11, 4}};
constexpr int kPlayCostRow = static_cast<int>(GameSystems::ID::PLAY_COST);

// The entries of the price list, split at ";" (an empty entry reads 0).
std::vector<int> PlayCosts() {
    std::vector<int> costs;
    const std::string text = GameSystemsRow(kPlayCostRow);
    size_t start = 0;
    while (true) {
        const size_t end = text.find(';', start);
        // On the last entry end is npos, and the oversized count is cut to the rest of the text.
        // "0;5;" gives 0, 5 and 0, and empty text still gives one 0.
        costs.push_back(ExtensionMethod::IntValue(std::string_view(text).substr(start, end - start)));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return costs;
}

} // namespace

namespace detail {

// A missing row is logged and reads as empty text, so callers get a string either way.
std::string GameSystemsRow(int id) {
    const auto row = ServerStatic::Get<GameSystems>(id);
    if (!row) {
        Debug::LogErrorf("[MetaGame.UIController] CRITICAL_ERROR no game_systems row {}", id);
        return {};
    }
    return row->value;
}

// The first step of every play and replay.
void EnterStage() {
    TopHud::Hide();
    UIController::ShowIngame();
    SoundManager::PlayBGM(WLSoundManager::BGM_title);
    if (App::AppCommon* app = AppObject()) app->HideAdBanner();
    // Asked for at the start, so the video can load while the stage is played.
    TitleServices::RequestRewardAd();
}

} // namespace detail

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
    // A newer controller may have claimed singleton already; its claim must survive this one's
    // end.
    if (singleton == this) singleton = nullptr;
}

void UIController::Awake() {
    singleton = this;
    RegisterInvokable("DestroyScreenShot", [] { DestroyScreenShot(); });
    BindButtons();
}

void UIController::OnEnable() {
    singleton = this;
    App::Wordlace::SetTitleScreen(&titleView_);
    // Before the tables are in there is nothing to show; the start-up shows the title then.
    if (ServerStatic::initialized) ShowTitle();
}

void UIController::OnDestroy() {
    // The registered view is a member of this object, so the pointer is withdrawn before the
    // object goes, unless another view has replaced it.
    if (App::Wordlace::titleScreen() == &titleView_) App::Wordlace::SetTitleScreen(nullptr);
    if (singleton == this) singleton = nullptr;
}

// --- slots, stage names and prices ---

DailySlot UIController::Slot(int slot) { return slot >= 0 && slot < kSlotCount ? kSlots[slot] : DailySlot{}; }

// Outside slots 0 to 4 the defaults come back: not won, 60 seconds, no coins. A missing row keeps
// that time and reward but the real isComplete.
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
    // With TodayPlayCount 1 and LastPlayStep(2) at 4 this gives "7x7_5".
    return fmt::format("{0}x{0}_{1}", size, WLUser::LastPlayStep(slot + 1) + 1);
}

int UIController::GetPlayCost() const {
    const std::vector<int> costs = PlayCosts();
    const int today = WLUser::TodayPlayCount();
    // A list of five prices covers counts 0 to 4; at 5 the answer is kNoFurtherPlay, INT_MAX,
    // which no smaller balance meets in OnPlayAds().
    if (today >= 0 && today < static_cast<int>(costs.size())) return costs[static_cast<size_t>(today)];
    return kNoFurtherPlay;
}

int UIController::GetNextPlayDayCost() {
    const std::vector<int> costs = PlayCosts();
    return costs.empty() ? kNoFurtherPlay : costs.back();
}

// --- screens ---

void UIController::ShowTitle() {
    UIController* self = singleton;
    if (!self) return;
    // Full volume again, since InvokePlayBgm() leaves it at half.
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
    // OnPlayAds() marks a bought play by copying PlayCount to PaidPlayCount, so equal counts mean
    // the next play is paid for. That or a free slot (counts 0 to 2) brings the banner; otherwise,
    // as at count 3 unpaid, the top HUD takes its place.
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
    // Without a ready store the ads removal stays hidden, even for a player who still sees
    // adverts.
    if (!App::IapManager::IsInitialized()) SetActive(self->m_NoAds, false);
    // Packed after m_NoAds has been shown or hidden, since PackTopRow() skips inactive buttons.
    // m_SoundOff only lends its position, so it anchors the row while hidden too.
    PackTopRow(self->m_SoundOff, {self->m_NoAds, self->node()->FindDescendant("OnClickServerSync"),
                                  self->node()->FindDescendant("OnOption")});
}

void UIController::TitleView::ShowTopHud() { TopHud::Show(0); }

bool UIController::StartPlay(const std::string& stageName, int size, int slot, const SlotMission& mission,
                             bool placeCoin, std::function<void(bool)> onEnd) {
    WLUser::StageName = stageName;
    _stageStartTime = Platform::Time::time();
    // For example "text/level/season1_" and "7x7_5"; StageName keeps only the second part.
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
    // BonusCoin() is asked only for slots 1 to 5 in its own counting; a coin already taken is not
    // placed again.
    const bool bonusCoinTaken = slot >= 0 && slot < kSlotCount && WLUser::BonusCoin(slot + 1);
    if (!self->StartPlay(stageName, size, slot, mission, !bonusCoinTaken, [](bool done) { OnPlayEnd(done); })) return;
    App::Wordlace::Analytics_StageStart(App::Wordlace::AnalyticsStage());
    // The count starts at 0, so 2 is the third play of the play-day.
    if (WLUser::TodayPlayCount() >= 2 && !WLUser::IsShowRewardVideo()) {
        if (App::AppCommon* app = AppObject()) app->ShowAd_OnGameClear();
    }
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

// Calls are not counted: one HideLoading() ends any number of ShowLoading() calls. The overlay
// stays under the scene root, only inactive.
void UIController::HideLoading() {
    if (!singleton) return;
    SetActive(singleton->m_Loading, false);
    singleton->_isLoading = false;
}

void UIController::ShowMessage(const std::string& text, const std::string& label, std::function<void()> ok) {
    PopupAlert* popup = PopupManager::ShowPopup<PopupAlert>();
    // With no popup to press, ok is dropped without being called.
    if (!popup) return;
    SetText(popup->m_Contents, text);
    SetText(popup->m_Label_BtnOK, label);
    popup->event_ok = std::move(ok);
}

void UIController::InvokePlayBgm() {
    SoundManager::SetBgmVolume(0.5f);
    SoundManager::PlayBGM(WLSoundManager::BGM_title);
}

void UIController::RegisterController() {
    // A node naming this controller gets a component whose constructor fills the scene fields from
    // binder.
    Platform::SceneFile::RegisterController("MetaGame.UIController", [](Node& node, Platform::SceneBinder& binder) {
        return node.AddComponent<UIController>(binder);
    });
}

} // namespace MetaGame
