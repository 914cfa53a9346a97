// What the play engine needs from the screens around it.
//
// The engine drives the in-game screen (board, clue, answer buttons, result
// effect, mission count-down) and the top HUD (mission banner, coin flight)
// through these two interfaces and nothing else. The in-game controller and
// the HUD implement them and register with Engine::SetScreen / Engine::SetHud
// when they are created. The engine never draws.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/geometry.h"

class Base;

namespace InGame {

// The boards of the in-game screen; grid sizes 5, 7, 9, 10 and 11 use boards
// 0, 1, 2, 3 and 3.
enum class EBASE_CNT : int { BASE_5X5 = 0, BASE_7X7 = 1, BASE_9X9 = 2, BASE_10X10 = 3 };

// The in-game screen, as the engine sees it.
class EngineScreen {
public:
    virtual ~EngineScreen() = default;

    // Shows the board of base_row_cnt and prepares it (Base::Init); the board,
    // or none when there is no such board.
    virtual Base* SetStage(EBASE_CNT base_row_cnt, const std::string& fn, int today_stage) = 0;
    // The clue of the current word and the letters of the answer buttons
    // (an empty entry is a button without a letter).
    virtual void SetBottomInfo(const std::string& question, const std::vector<std::string>& answerList) = 0;
    // The right or wrong result effect. The right one calls
    // Engine::SetNextQuestion one second later, the wrong one Engine::Revert.
    virtual void ShowResultFX(bool isSuccess) = 0;
    // The mission count-down of missionLimit seconds; callback runs when it
    // reaches zero.
    virtual void StartTimer(std::function<void()> callback, int missionLimit) = 0;
    virtual void HideMissionTimer() = 0;
};

// The top HUD, as the engine sees it.
class EngineHud {
public:
    virtual ~EngineHud() = default;

    // Shows the HUD; hides it again after time seconds when time is above 0.
    virtual void Show(float time) = 0;
    // The mission banner; min carries the mission time in seconds.
    virtual void ShowMissionFx(int reward, int min, bool isComplete) = 0;
    // Coins fly from these world positions to the HUD.
    virtual void ShowCoinGetFx(const std::vector<Platform::Vector2>& positions) = 0;
};

} // namespace InGame
