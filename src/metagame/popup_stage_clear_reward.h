// PopupStageClearReward: the clear reward of a daily play, paid when it is
// filled, with the offer of a bonus for watching a rewarded advert. It opens
// above the stage-clear popup; closing it uncovers that one.
//
// Scene: scenes/popups_clear, node "Popup_StageClearReward"; its bonus button
// calls OnBonus, its OK button OnClose.
#pragma once

#include "ui/popup_alert.h"

class PopupStageClearReward : public PopupAlert {
public:
    static constexpr std::string_view kClassName = "PopupStageClearReward";

    Platform::Text* m_Reward = nullptr;
    Platform::Text* m_RewardBtnLale = nullptr;

    // Shows the clear reward and pays it with the mission's coins (which the
    // top HUD shows).
    void SetReward(int rewardAmount, int missionReward);
    // The same for coins already paid (the stage end pays them with its progress).
    void ShowReward(int rewardAmount, int missionReward);
    void OnBonus();
    void OnClose() override;

    void Bind() override;

protected:
    void OnEnable() override;
};
