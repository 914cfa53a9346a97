// Test doubles of the in-game screen and the HUD as the play engine sees them:
// real boards from the board scene file, and a record of every call. Free of
// the test framework, so the engine bench uses them too.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/node.h"
#include "puzzle/board.h"
#include "puzzle/engine_screen.h"

namespace EngineTest {

class RecordingScreen : public InGame::EngineScreen {
public:
    // The four boards go under parent (the scene root when a test draws or
    // taps, else a free node).
    explicit RecordingScreen(Platform::Node& parent) {
        for (size_t i = 0; i < kRows.size(); ++i) boards[i] = Base::Instantiate(parent, kRows[i]);
    }

    static constexpr std::array<int, 4> kRows{5, 7, 9, 10};

    struct Stage {
        InGame::EBASE_CNT board;
        std::string fn;
        int today_stage;
    };
    struct BottomInfo {
        std::string question;
        std::vector<std::string> answerList;
    };

    Base* SetStage(InGame::EBASE_CNT base_row_cnt, const std::string& fn, int today_stage) override {
        stages.push_back({base_row_cnt, fn, today_stage});
        const int which = static_cast<int>(base_row_cnt);
        if (which < 0 || which >= static_cast<int>(boards.size()) || !boards[which]) return nullptr;
        for (size_t i = 0; i < boards.size(); ++i) {
            if (boards[i]) boards[i]->node()->SetActive(static_cast<int>(i) == which);
        }
        return boards[which]->Init(kRows[which]);
    }
    void SetBottomInfo(const std::string& question, const std::vector<std::string>& answerList) override {
        bottomInfos.push_back({question, answerList});
    }
    void ShowResultFX(bool isSuccess) override { results.push_back(isSuccess); }
    void StartTimer(std::function<void()> callback, int missionLimit) override {
        timerCallback = std::move(callback);
        timerLimits.push_back(missionLimit);
    }
    void HideMissionTimer() override { ++hideTimerCount; }

    const BottomInfo* LastBottomInfo() const { return bottomInfos.empty() ? nullptr : &bottomInfos.back(); }

    std::array<Base*, 4> boards{};
    std::vector<Stage> stages;
    std::vector<BottomInfo> bottomInfos;
    std::vector<bool> results;
    std::function<void()> timerCallback;
    std::vector<int> timerLimits;
    int hideTimerCount = 0;
};

class RecordingHud : public InGame::EngineHud {
public:
    struct Mission {
        int reward;
        int min;
        bool isComplete;
    };

    void Show(float time) override { shows.push_back(time); }
    void ShowMissionFx(int reward, int min, bool isComplete) override { missions.push_back({reward, min, isComplete}); }
    void ShowCoinGetFx(const std::vector<Platform::Vector2>& positions) override { coinFlights.push_back(positions); }

    std::vector<float> shows;
    std::vector<Mission> missions;
    std::vector<std::vector<Platform::Vector2>> coinFlights;
};

} // namespace EngineTest
