// The buttons of the title: their wiring and what a press does.
#include "metagame/title_ui_controller.h"

#include <string_view>

#include "app/wordlace.h"
#include "data/wl_user.h"
#include "metagame/popup_leaderboard.h"
#include "metagame/popup_statistics.h"
#include "metagame/title_services.h"
#include "metagame/title_ui_controller_detail.h"
#include "platform/button.h"
#include "ui/popup_manager.h"
#include "ui/sound_manager.h"
#include "ui/wl_sound_manager.h"

namespace MetaGame {

using namespace detail;
using App::SoundManager;
using Platform::Node;
using Funnel = App::Wordlace::Analytics_UIFunnel;

namespace {

// Calls handler when any button node called name under root is clicked.
void OnClick(Node* root, std::string_view name, const std::function<void()>& handler) {
    if (!root) return;
    // Searches the whole subtree below root, not root itself, and goes on under a match, so each
    // button of that name gets the handler.
    for (const auto& child : root->children()) {
        if (child->name() == name) {
            if (auto* button = child->GetComponent<Platform::Button>()) button->onClick.AddListener(handler);
        }
        OnClick(child.get(), name, handler);
    }
}

// For a node bound in the scene; null or a node without a Button is passed over silently.
void OnClick(Node* node, const std::function<void()>& handler) {
    if (auto* button = node ? node->GetComponent<Platform::Button>() : nullptr) button->onClick.AddListener(handler);
}

} // namespace

// Buttons held in fields are wired directly, the others by node name below the controller's node.
// The handlers are static methods and capture no controller.
void UIController::BindButtons() {
    OnClick(node(), "OnPlay", [] { OnPlay(); });
    OnClick(node(), "OnPlayAds", [] { OnPlayAds(); });
    OnClick(node(), "OnRanking", [] { OnRanking(); });
    OnClick(node(), "OnAchivement", [] { OnAchivement(); });
    OnClick(m_SoundOn, [] { OnSoundOn(); });
    OnClick(m_SoundOff, [] { OnSoundOff(); });
    OnClick(m_NoAds, [] { OnNoAds(); });
    OnClick(m_Msg, [] { OnClickMsg(); });
    OnClick(node(), "OnClickServerSync", [] { OnClickServerSync(); });
    OnClick(node(), "OnOption", [] { OnOption(); });
    OnClick(m_DailyBonusBtn, [] { OnClickDailyBonus(); });
    for (size_t i = 0; i < m_ReplayOnbuttons.size(); ++i) {
        // day is captured by value, so each button keeps its own index, 0 to 4 for five buttons.
        OnClick(m_ReplayOnbuttons[i], [day = static_cast<int>(i)] { OnStageReplay(day); });
    }
}

void UIController::OnPlay() {
    SoundManager::PlayFX_BTN();
    PlayIngame();
}

// Buys a play with coins: the price is taken, the purchase is recorded, and PlayIngame() starts
// the stage.
void UIController::OnPlayAds() {
    UIController* self = singleton;
    if (!self) return;
    SoundManager::PlayFX_BTN();
    const int price = self->GetPlayCost();
    // The shop opens and nothing is charged when the balance falls short. kNoFurtherPlay is
    // INT_MAX, so a count without a price ends here too for any smaller balance.
    if (WLUser::Cash() < price) {
        PopupManager::ShowPopup(std::string("PopupCashShop"));
        return;
    }
    WLUser::SetCash(WLUser::Cash() - price);
    if (price >= 1) SoundManager::PlayFX(WLSoundManager::SFX_use_coin, 0);
    App::AppCommon::Analytics_SpendVirtualCurrency("CASH", price);
    // Settled before PlayIngame(), which picks the slot from this count. At 5 or more it goes back
    // to slot 0; below that the paid mark lets ShowTitle() see that the play needs no further
    // payment.
    if (WLUser::TodayPlayCount() >= kSlotCount) {
        // The next play-day's first stage, bought now.
        WLUser::SetTodayPlayCount(0);
    } else {
        WLUser::SetPaidPlayCount(WLUser::PlayCount());
    }
    PlayIngame();
    App::Wordlace::Analytics_PurchaseNextStageDay(Funnel::main, App::Wordlace::AnalyticsStage());
}

// The button shows what a press does: m_SoundOff while sound plays.
static void SetSound(bool on) {
    // Comes before the flags change, so a press that mutes still asks for its click while effects
    // are on.
    SoundManager::PlayFX_BTN();
    if (UIController* self = UIController::singleton) {
        SetActive(self->m_SoundOff, on);
        SetActive(self->m_SoundOn, !on);
    }
    SoundManager::SetIsMuteBGM(!on);
    SoundManager::SetIsMuteSFX(!on);
}

// m_SoundOn is shown while muted, so its press turns the sound on.
void UIController::OnSoundOn() { SetSound(true); }
void UIController::OnSoundOff() { SetSound(false); }

void UIController::OnNoAds() {
    App::Wordlace::Analytics_UiClick(App::Wordlace::Analytics_UI_PATH::noads);
    App::Wordlace::Analytics_NoAds(Funnel::popup);
    SoundManager::PlayFX_BTN();
    // The ads-removal offer; its popup is not part of this screen's scene yet.
    PopupManager::ShowPopup(std::string("PopupNoAds"));
}

void UIController::OnOption() {
    SoundManager::PlayFX_BTN();
    PopupManager::ShowPopup(std::string("PopupOption"));
}

void UIController::OnRanking() {
    App::Wordlace::Analytics_UiClick(App::Wordlace::Analytics_UI_PATH::ranking);
    SoundManager::PlayFX_BTN();
    PopupManager::ShowPopup<PopupLeaderboard>();
}

void UIController::OnAchivement() {
    App::Wordlace::Analytics_UiClick(App::Wordlace::Analytics_UI_PATH::achievement);
    SoundManager::PlayFX_BTN();
    PopupManager::ShowPopup<PopupStatistics>();
}

void UIController::OnTimeReset() {
    if (!WLUser::IsTester()) return;
    WLUser::SetTodayPlayCount(0);
    // Rebuilds the screen for a count of 0, which ShowTitle() treats as a free play.
    ShowTitle();
}

} // namespace MetaGame
