// PopupStageClear: the popup after a finished stage. It shows the stage's
// screenshot, offers the next play (free, or bought at the price it shows),
// sharing with a once-a-day coin reward, and the way back to the title.
//
// Scene: scenes/popups_clear, node "Popup_StageClear". Both play buttons
// (m_PlayFreeBtn, m_PlayExtraBtn) call OnRight; m_ExitBtnT calls OnLeft.
#pragma once

#include <functional>
#include <memory>

#include "platform/capture.h"
#include "ui/popup_confirm.h"

namespace Platform {
class Image;
class Node;
} // namespace Platform

class PopupStageClear : public PopupConfirm {
public:
    static constexpr std::string_view kClassName = "PopupStageClear";
    // Where the exit button sits when it is the only way on.
    static constexpr Platform::Vector2 kExitOnlyPosition{0, -32};

    Platform::Image* m_ScreenShot = nullptr;
    Platform::Text* m_PlayCost = nullptr;
    Platform::Node* m_PlayFreeBtn = nullptr;
    Platform::Node* m_PlayExtraBtn = nullptr;
    Platform::Node* m_ExitBtnT = nullptr;
    Platform::Node* m_ShareRewardG = nullptr;
    Platform::Text* m_ShareReward = nullptr;
    Platform::Text* m_ShareRewardLabel = nullptr;
    // The daily streak in the corner; hidden without one.
    Platform::Node* m_StreakBadge = nullptr;
    Platform::Text* m_Streak = nullptr;

    // Shared with the title controller; dropped when the popup hides.
    std::shared_ptr<const Platform::RgbImage> _screenShot;
    // The price OnRight pays.
    int _continueCost = 0;

    // The next play's price and which play button shows; after the fifth
    // stage of a play-day, the alert that the day is done and the offer of
    // the next play-day's first stage.
    void SetCost(int cost);
    void SetShare(std::shared_ptr<const Platform::RgbImage> screenShot);
    // After a replay: no play buttons, the exit button in the middle.
    void SetExitOnlyState();
    void OnShare();

    void OnLeft() override;
    void OnRight() override;
    void OnClose() override;

    void Bind() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};
