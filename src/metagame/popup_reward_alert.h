// PopupRewardAlert: shows one coin or hint payout, optionally with the offer
// to double it by watching an advert. It never pays by itself: its opener
// pays, on opening or through the events it sets.
//
// Scene: scenes/popups_clear, node "Popup_RewardAlert". Its OK button
// (m_OkButton) and close button call OnClose; the offer's button calls
// OnExtraBonus.
#pragma once

#include "data/reward_type.h"
#include "ui/popup_alert.h"

namespace Platform {
class Image;
class Node;
} // namespace Platform

class PopupRewardAlert : public PopupAlert {
public:
    static constexpr std::string_view kClassName = "PopupRewardAlert";

    Platform::Image* reward_coin = nullptr;
    Platform::Image* reward_hint = nullptr;
    Platform::Node* m_ExtarBonus = nullptr;
    Platform::Node* m_OkButton = nullptr;
    Platform::Text* m_Label_ExtraBonus_T = nullptr;
    Platform::Text* m_Label_ExtraBonus_B = nullptr;
    // Called by the offer's button; kept after the call (the offer may be taken again).
    EVENT_BTN event_extra_reward;

    void SetReward(RewardType type, int cnt, bool showExtraBonus);
    void OnExtraBonus();

    void Bind() override;

protected:
    void OnEnable() override;
};

