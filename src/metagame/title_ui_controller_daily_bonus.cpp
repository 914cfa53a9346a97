// The daily bonus: once per day of the month a drawn reward, doubled on top
// by a rewarded advert, then the count-down to the next one.
#include "metagame/title_ui_controller.h"

#include "app/app_common.h"
#include "app/wordlace.h"
#include "data/extension_method.h"
#include "data/reward_tables.h"
#include "data/wl_user.h"
#include "metagame/popup_reward_alert.h"
#include "metagame/title_services.h"
#include "metagame/title_ui_controller_detail.h"
#include "metagame/top_hud.h"
#include "platform/local_clock.h"
#include "platform/logger.h"
#include "platform/text.h"
#include "ui/popup_alert.h"
#include "ui/popup_manager.h"

namespace MetaGame {

using namespace detail;
using Platform::LocalClock;
using Server::Static::DailyBonus;
using App::Wordlace;
using Acquire = Wordlace::Analytics_Acquire;
using VornUtil::ExtensionMethod;

namespace {

// Adds amount of the reward to the profile; false (and an error line) for a type that pays nothing.
bool Pay(RewardType type, int amount, Acquire path) {
    // path is reported for coins only. The result lets the caller skip its notice when nothing was
    // paid.
    switch (type) {
    case RewardType::Hint: WLUser::SetHint(WLUser::Hint() + amount); return true;
    case RewardType::Coin:
        WLUser::SetCash(WLUser::Cash() + amount);
        Wordlace::Analytics_CoinGetAcquire(path, amount);
        return true;
    default: Debug::LogErrorf("reward.reward_type : {}", static_cast<int>(type)); return false;
    }
}

void SetTitle(PopupRewardAlert* alert, const char* key) {
    if (alert && alert->m_Title) alert->m_Title->SetText(ExtensionMethod::Locale(key));
}

} // namespace

void UIController::OnClickDailyBonus() {
    UIController* self = singleton;
    if (!self) return;
    // A press does nothing while the last bonus and today share a day number, as 14 and 14.
    if (WLUser::LastDailyBonusTime().DayOfMonth() == LocalClock::Today().DayOfMonth()) return;
    if (App::AppCommon* app = AppObject()) app->HideAdBanner();
    // Asked for now, so the video can load while the alert is open.
    TitleServices::RequestRewardAd();
    Wordlace::Analytics_DailyBonus();
    Wordlace::Analytics_UiClick(Wordlace::Analytics_UI_PATH::daily_bonus);
    TopHud::Show(0);

    WLUser::SetDailyBonusCount(1);
    const std::shared_ptr<DailyBonus> reward = DailyBonus::GetTodayReward();
    // With no row drawn nothing is paid and the HUD shown above is hidden again; the timer below
    // restarts all the same.
    if (!reward) {
        Debug::LogError("[MetaGame.UIController] CRITICAL_ERROR no daily bonus row to draw");
        TopHud::Hide();
    } else if (auto* alert = PopupManager::ShowPopup<PopupRewardAlert>()) {
        // Copied out of the row, because the handlers below can run after this method has returned
        // and hold the values themselves.
        const RewardType type = reward->rewardType();
        const int cnt = reward->cnt;
        alert->SetReward(type, cnt, true);
        SetTitle(alert, "DAILYBONUS_TITLE");
        alert->event_close = [type, cnt] {
            // The reward is paid on closing, not on showing. A type that pays nothing ends here,
            // without the notice.
            if (!Pay(type, cnt, Acquire::daily_bonus)) return;
            // The notice's OK closes it; nothing more to call.
            ShowMessage(ExtensionMethod::Locale("DAILYBONUS_NOTICE"), ExtensionMethod::Locale("DAILYBONUS_OK"),
                        nullptr);
            TopHud::Hide();
        };
        alert->event_extra_reward = [type, cnt] {
            Wordlace::Analytics_UiClick(Wordlace::Analytics_UI_PATH::daily_bonus_extra);
            TitleServices::ShowRewardBasedVideo([type, cnt](bool isRewarded) {
                // No video, or one closed early, pays nothing extra and leaves the advert count
                // alone.
                if (!isRewarded) return;
                WLUser::SetRewardAdsCount(WLUser::RewardAdsCount() + 1);
                auto* again = PopupManager::ShowPopup<PopupRewardAlert>();
                if (again) {
                    // A drawn 10 shows as 20 here; with the 10 that event_close pays, the total is
                    // 30.
                    again->SetReward(type, 2 * cnt, false);
                    SetTitle(again, "EXTRA_REWARD_TITLE");
                    // The offer is taken: a second advert pays nothing more.
                    again->event_extra_reward = nullptr;
                }
                Wordlace::Analytics_RewardExtra(Wordlace::Analytics_UIFunnel::daily_bonus);
                // Paid at once and outside the check on again, so the reward arrives even if the
                // second alert could not open.
                Pay(type, 2 * cnt, Acquire::daily_bonus_extra);
            });
        };
    }

    WLUser::SetDailyBonusCount(WLUser::DailyBonusCount() + 1);
    // The running count-down is stopped first, so that only one Co_BonusTimer() runs at a time.
    if (self->bonusRoutine_) self->StopRoutine(self->bonusRoutine_);
    self->bonusRoutine_ = self->StartRoutine(self->Co_BonusTimer());
}

} // namespace MetaGame
