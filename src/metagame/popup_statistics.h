// PopupStatistics: the player's statistics, from the title's achievement
// button: the current and the longest daily streak, and per grid size the
// stages cleared, the best and the average solve time and the missions won.
//
// Scene: scenes/popups_online, node "PopupStatistics". m_Streak and
// m_LongestStreak hold the two streaks; m_Rows has one row per daily slot
// ("0".."4"), each with the labels Size, Cleared, Best, Average, Missions.
#pragma once

#include <string>
#include <vector>

#include "ui/popup.h"

namespace MetaGame {

class PopupStatistics : public Popup {
public:
    static constexpr std::string_view kClassName = "PopupStatistics";

    Platform::Text* m_Streak = nullptr;
    Platform::Text* m_LongestStreak = nullptr;
    std::vector<Platform::Node*> m_Rows;

    void Bind() override;
    // Fills every label from the stored statistics.
    void Fill();

    // "1:05" for 65 seconds, "1:02:03" from an hour on, "-" for none (0).
    static std::string FormatSolveTime(int seconds);

protected:
    void OnEnable() override;
};

} // namespace MetaGame
