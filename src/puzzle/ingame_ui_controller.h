// The in-game screen: the screen on which a stage is played.
//
// It holds the four boards (5, 7, 9 and 10 rows; only the stage's board is
// shown), the tabs of the day's five slots, the clue of the current word with
// its answer buttons, the hint button with the hint count, undo, the mission
// count-down, the right and wrong result pictures, and the exit and report
// buttons. It forwards the player's presses to the play engine and runs the
// screen's effects; the engine drives it through InGame::EngineScreen.
//
// Scene: scenes/ingame, node "InGame" (controller "InGame.UIController"); the
// boards come from scenes/prefabs/board and are placed under m_PlayGround.
// Answer button i is m_AnswerButtons/i: an off image, an on image, and a face
// holding its letter label. On the desktop a typed letter presses the first
// button showing it, as a hint press does.
//
// One screen for the run (UIController::singleton); the static operations act on it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/geometry.h"
#include "platform/routine.h"
#include "puzzle/engine_screen.h"

class Base;
class Block;

namespace Platform {
class Button;
class Image;
class Node;
class SceneBinder;
class Text;
} // namespace Platform

namespace InGame {

class UIController : public Platform::Behaviour {
public:
    static inline UIController* singleton = nullptr;
    // The board of the current stage.
    static inline Base* _currentBase = nullptr;

    // --- fields set in the scene ---
    Platform::Node* m_RevertBtnObj = nullptr;
    std::vector<Platform::Button*> m_AnswerButtons;
    Platform::Image* m_ResultSuccess = nullptr;
    Platform::Image* m_ResultFail = nullptr;
    Platform::Text* m_HintCount = nullptr;
    std::vector<Platform::Node*> m_Tabs;
    std::vector<Platform::Node*> m_TabLabels;
    std::vector<Platform::Image*> m_Tab_OnImgs;
    Platform::Text* m_DebugText = nullptr;
    Platform::Text* m_Question = nullptr;
    std::vector<Platform::Text*> m_AnswerText;
    Base* m_5x5 = nullptr;
    Base* m_7x7 = nullptr;
    Base* m_9x9 = nullptr;
    Base* m_10x10 = nullptr;
    Platform::Node* m_5x5_Text = nullptr;
    Platform::Node* m_7x7_Text = nullptr;
    Platform::Node* m_9x9_Text = nullptr;
    Platform::Node* m_10x10_Text = nullptr;
    Platform::Node* m_PlayGround = nullptr;
    std::vector<Platform::Node*> m_AnswerBottomRT;
    Platform::Text* m_MissionTimer = nullptr;

    // --- state ---
    std::vector<Platform::Image*> m_AnswerButtonsOn;
    std::vector<Platform::Image*> m_AnswerButtonsOff;
    std::string _stageFileName;
    Platform::Button* prvAnswerBtn = nullptr;
    int _missionLimit = 0;
    // Seconds left on the count-down; kept while it is paused by the exit question.
    float _missionTimeLeft = 0;

    explicit UIController(Platform::SceneBinder& binder);

    // --- the engine's calls (static as the screen's callers use them) ---
    static Base* SetStage(EBASE_CNT base_row_cnt, const std::string& fn, int today_stage);
    static void SetBottomInfo(const std::string& question, const std::vector<std::string>& answerList);
    static void ShowResultFX(bool isSuccess);
    static void StartTimer(std::function<void()> callback, int missionLimit);
    static void HideMissionTimer();

    static void RefreshText();
    static bool IsIngamePlaying();
    // Undo when an entry can be taken back, else the exit question.
    static void RevertUserAction();
    // The grid area in screen pixels (origin bottom left).
    static Platform::Rect GetPlayGroundRectInScreenSpace();

    // Shows or hides the screen (the title switches between itself and this screen).
    static void SetVisible(bool visible);

    // --- the screen's handlers ---
    virtual void AssignObj();
    virtual void RefreshBottomInfo(const std::string& question, const std::vector<std::string>& answerList);
    void OnAnswerButton(Platform::Button* btn);
    void OnHint();
    // A hint can fill a cell now: an open current cell, no result effect running.
    bool CanHint() const;
    void InputHint();
    void Undo();
    void OnExit();
    void OnReport();
    void ShowTitle();
    void CheckRevertStatus();
    void ShowRevertHtn();
    void HideRevertHtn();
    void SetAnswerOn(int idx);
    void SetAnswerOff();
    void SetTapState(int todayPlayCnt);
    // A typed letter: presses the first button showing it; false when none does.
    bool PressLetter(const std::string& letter);
    // This frame's keys of a stage: letters, arrows, Space, Tab, the shortcut
    // sheet (ingame_keys.cpp).
    void HandleKeys();
    // A typed letter that no answer button shows: the buttons shake briefly.
    void ShakeAnswerButtons();

    Platform::Routine Co_ShowResult(bool isSuccess);
    // The wrong word's shake (and a typed letter no button shows): the node
    // swings sideways and settles back.
    Platform::Routine Co_Shake(Platform::Node* board);
    Platform::Routine Co_Move(std::vector<Platform::Node*> rects, Platform::Vector2 start, Platform::Vector2 end,
                              float time);
    Platform::Routine Co_MissionTimer(std::function<void()> callback);

    // "{0:00}:{1:00}" of the whole seconds left, rounded up (59.2 s: 01:00).
    static std::string FormatCountDown(float secondsLeft);

    // Registers the "InGame.UIController" controller of the scene files.
    static void RegisterController();

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // The engine's view of the screen.
    class EngineView : public EngineScreen {
    public:
        Base* SetStage(EBASE_CNT base_row_cnt, const std::string& fn, int today_stage) override {
            return UIController::SetStage(base_row_cnt, fn, today_stage);
        }
        void SetBottomInfo(const std::string& question, const std::vector<std::string>& answerList) override {
            UIController::SetBottomInfo(question, answerList);
        }
        void ShowResultFX(bool isSuccess) override { UIController::ShowResultFX(isSuccess); }
        void StartTimer(std::function<void()> callback, int missionLimit) override {
            UIController::StartTimer(std::move(callback), missionLimit);
        }
        void HideMissionTimer() override { UIController::HideMissionTimer(); }
    };

    void PressAnswer(int idx);
    void StopMissionTimer();
    void ResumeMissionTimer();
    Base* BoardOf(EBASE_CNT base) const;
    Platform::Node* LayerOf(EBASE_CNT base) const;
    void LayoutAnswerButtons(int shown);
    // The current cell's outline follows the engine's current cell.
    void MoveCursor();

    EngineView engineView_;
    Platform::Button* m_HintButton = nullptr;
    Platform::Button* m_UndoButton = nullptr;
    Platform::Button* m_ExitButton = nullptr;
    Platform::Button* m_ReportButton = nullptr;
    Platform::RoutineHandle missionRoutine_;
    Platform::RoutineHandle moveRoutine_;
    Platform::RoutineHandle shakeRoutine_;
    Platform::RoutineHandle answerShakeRoutine_;
    Block* cursorBlock_ = nullptr;
    int resultShowing_ = 0;
    std::function<void()> missionCallback_;
    bool missionRunning_ = false;
};

} // namespace InGame
