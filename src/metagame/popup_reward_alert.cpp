/*
 * Fills a popup that announces a coin or hint payout and passes its offer button on to a callback
 * set by the opener. Bind has to find the scene's nodes before the other methods can have an
 * effect, since each of them skips a null pointer. OnEnable sets the sound and the OK label, while
 * SetReward decides the icon, the amount and which button the player gets.
 */
#include "metagame/popup_reward_alert.h"

#include "data/extension_method.h"
#include "platform/image.h"
#include "platform/node.h"
#include "platform/text.h"
#include "ui/sound_manager.h"
#include "ui/wl_sound_manager.h"

using VornUtil::ExtensionMethod;

void PopupRewardAlert::Bind() {
    PopupAlert::Bind();
    reward_coin = FindUnder<Platform::Image>("reward_coin");
    reward_hint = FindUnder<Platform::Image>("reward_hint");
    m_ExtarBonus = node()->FindDescendant("m_ExtarBonus");
    m_OkButton = node()->FindDescendant("m_OkButton");
    m_Label_ExtraBonus_T = FindUnder<Platform::Text>("m_Label_ExtraBonus_T");
    m_Label_ExtraBonus_B = FindUnder<Platform::Text>("m_Label_ExtraBonus_B");
    // OK closes as the close button does, so an opener's payout on close is
    // paid whichever the player presses.
    OnButton("m_OkButton", [this] { OnClose(); });
    OnButton("OnExtraBonus", [this] { OnExtraBonus(); });
}

void PopupRewardAlert::OnEnable() {
    App::SoundManager::PlayFX(WLSoundManager::SFX_get_coin, 0);
    if (m_Label_BtnOK) m_Label_BtnOK->SetText(ExtensionMethod::Locale("STAGECLEAR_LEBEL_OK"));
}

// The count is only displayed, so a caller must pay the same number itself; 20 reads "x20". The
// offer and the OK button exclude each other: showExtraBonus shows m_ExtarBonus and hides
// m_OkButton.
void PopupRewardAlert::SetReward(RewardType type, int cnt, bool showExtraBonus) {
    if (m_Contents) m_Contents->SetText("x" + std::to_string(cnt));
    if (reward_coin) reward_coin->SetEnabled(type == RewardType::Coin);
    if (reward_hint) reward_hint->SetEnabled(type == RewardType::Hint);
    if (m_ExtarBonus) m_ExtarBonus->SetActive(showExtraBonus);
    if (m_Label_ExtraBonus_T) m_Label_ExtraBonus_T->SetText(ExtensionMethod::Locale("EXTRA_BONUS"));
    if (m_Label_ExtraBonus_B) m_Label_ExtraBonus_B->SetText(ExtensionMethod::Locale("EXTRA_BONUS_DOUBLE"));
    if (m_OkButton) m_OkButton->SetActive(!showExtraBonus);
}

// Without a callback the click does nothing. The popup is not closed here, so closing it is up to
// the callback.
void PopupRewardAlert::OnExtraBonus() {
    if (event_extra_reward) {
        // A copy runs, so the callback may set the event again.
        EVENT_BTN call = event_extra_reward;
        call();
    }
}
