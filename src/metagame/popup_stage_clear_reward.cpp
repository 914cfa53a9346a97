/*
 * Shows the coins a cleared daily play earned and offers more for watching an advert. SetReward
 * pays and then hands over to ShowReward, which only displays and reports, so an opener calls one
 * of the two for a reward; calling both would report it twice. The advert's bonus is paid apart
 * from this, in the callback that OnBonus passes on, and is announced by a PopupRewardAlert.
 */
#include "metagame/popup_stage_clear_reward.h"

#include "app/app_common.h"
#include "app/wordlace.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "data/wl_user.h"
#include "metagame/popup_reward_alert.h"
#include "metagame/title_services.h"
#include "metagame/top_hud.h"
#include "platform/text.h"
#include "ui/popup_manager.h"
#include "ui/sound_manager.h"
#include "ui/wl_sound_manager.h"

using Statics::Systems;
using VornUtil::ExtensionMethod;
using Acquire = App::Wordlace::Analytics_Acquire;

void PopupStageClearReward::Bind() {
    PopupAlert::Bind();
    m_Reward = FindUnder<Platform::Text>("m_Reward");
    m_RewardBtnLale = FindUnder<Platform::Text>("m_RewardBtnLale");
    OnButton("OnBonus", [this] { OnBonus(); });
}

void PopupStageClearReward::OnEnable() {
    MetaGame::TopHud::Show(0);
    if (m_Title) m_Title->SetText(ExtensionMethod::Locale("STAGECLER_REWARD_TITLE"));
    // The bonus is shown from the stored setting, while OnBonus pays AppCommon::AD_REWARD, so the
    // two have to stay the same amount.
    if (m_Reward) m_Reward->SetText("x" + Systems::Get(Systems::ID::AD_REWARD));
    if (m_RewardBtnLale) m_RewardBtnLale->SetText(ExtensionMethod::Locale("STAGECLER_REWARD_LABEL"));
    if (m_Label_BtnOK) m_Label_BtnOK->SetText(ExtensionMethod::Locale("STAGECLEAR_LEBEL_OK"));
}

// Both amounts are paid in one step: 30 for the clear and 50 for the mission turn 100 coins into
// 180.
void PopupStageClearReward::SetReward(int rewardAmount, int missionReward) {
    WLUser::SetCash(WLUser::Cash() + rewardAmount + missionReward);
    ShowReward(rewardAmount, missionReward);
}

void PopupStageClearReward::ShowReward(int rewardAmount, int missionReward) {
    // The mission's coins are not shown here; the top HUD's banner shows them.
    if (m_Contents) m_Contents->SetText("x" + std::to_string(rewardAmount));
    App::SoundManager::PlayFX(WLSoundManager::SFX_get_coin, 0);
    // The currency event carries the sum, and the acquire events split it by source: 30 and 50 are
    // reported as 80 here, then as 30 for clear and 50 for mission. A mission reward of 0 sends no
    // event of its own.
    App::AppCommon::Analytics_EarnVirtualCurrency("CASH", rewardAmount + missionReward);
    App::Wordlace::Analytics_CoinGetAcquire(Acquire::clear, rewardAmount);
    if (missionReward > 0) App::Wordlace::Analytics_CoinGetAcquire(Acquire::mission, missionReward);
}

void PopupStageClearReward::OnBonus() {
    App::Wordlace::Analytics_UiClick(App::Wordlace::Analytics_UI_PATH::stage_clear);
    PopupAlert::OnOk();
    MetaGame::TopHud::HideMissionFx();
    // The callback captures nothing, so it does not depend on this popup still being open when the
    // advert ends.
    MetaGame::TitleServices::ShowRewardBasedVideo([](bool isRewarded) {
        // An advert that earned no reward is neither paid nor counted.
        if (!isRewarded) return;
        App::Wordlace::Analytics_RewardExtra(App::Wordlace::Analytics_UIFunnel::stageclear);
        WLUser::SetRewardAdsCount(WLUser::RewardAdsCount() + 1);
        const int amount = App::AppCommon::AD_REWARD();
        if (auto* alert = PopupManager::ShowPopup<PopupRewardAlert>()) {
            alert->SetReward(RewardType::Coin, amount, false);
            if (alert->m_Title) alert->m_Title->SetText(ExtensionMethod::Locale("EXTRA_REWARD_TITLE"));
        }
        // Paid even if the alert could not be shown.
        WLUser::SetCash(WLUser::Cash() + amount);
        App::Wordlace::Analytics_CoinGetAcquire(Acquire::ads, amount);
        App::AppCommon::Analytics_EarnVirtualCurrency("CASH", amount);
    });
}

// Takes the mission banner away but leaves the top HUD that OnEnable showed;
// PopupStageClear::OnClose hides it on the way to the title.
void PopupStageClearReward::OnClose() {
    Popup::OnClose();
    MetaGame::TopHud::HideMissionFx();
}
