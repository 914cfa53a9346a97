// The top HUD: the coin count with its counting effect and floating "+n" /
// "-n", the timed-mission banner, and the coins that fly from the board to
// the count. Its coin button opens the cash shop.
//
// One HUD for the run (TopHud::singleton, set when its node is created); the
// static operations act on it. The profile's coin setter calls Refresh
// (WLUser::hudRefresh). The play engine reaches Show, ShowMissionFx and
// ShowCoinGetFx through InGame::EngineHud. Positions are anchored positions in
// the parent's units; on a notched screen (SafeArea::IsNotched) the bar and
// the banner sit lower.
#pragma once

#include <climits>
#include <vector>

#include "platform/component.h"
#include "platform/geometry.h"
#include "platform/routine.h"
#include "puzzle/engine_screen.h"

namespace Platform {
class Button;
class Image;
class Node;
class SceneBinder;
class Text;
} // namespace Platform

namespace MetaGame {

class TopHud : public Platform::Behaviour {
public:
    static inline TopHud* singleton = nullptr;
    // Whether the HUD is meant to be visible.
    static inline bool isShow = false;

    Platform::Node* m_Obj = nullptr;
    Platform::Text* m_Cash = nullptr;
    Platform::Text* m_Fx = nullptr;
    Platform::Node* m_MissionG = nullptr;
    Platform::Text* m_MissionTitle = nullptr;
    Platform::Text* m_MissionDesc = nullptr;
    Platform::Text* m_MissionReward = nullptr;
    Platform::Image* m_MissionMark = nullptr;
    std::vector<Platform::Node*> m_ConGetFxObjs;
    Platform::Node* mFxEndPivot = nullptr;
    Platform::Button* OnBuyCash = nullptr;

    // The coin count last displayed; INT_MAX: nothing displayed yet.
    int prvCash = INT_MAX;

    explicit TopHud(Platform::SceneBinder& binder);

    // Shows the HUD with the current count; hides it after time seconds when time > 0.
    static void Show(float time);
    static void Hide();
    void HideHud();
    // Counts towards the profile's Cash (an effect only while shown).
    static void Refresh();
    static void ShowMissionFx(int reward, int min, bool isComplete);
    static void HideMissionFx();
    // Coins fly from these world positions to the count.
    static void ShowCoinGetFx(const std::vector<Platform::Vector2>& positions);
    // The coin button: the cash shop.
    static void OpenCashShop();

    Platform::Routine ShowIncreaseFx(int changeValue);
    Platform::Routine ShowDecreaseFx(int changeValue);
    Platform::Routine Co_ShowMission();

    // Registers the "TopHud" controller of the scene files.
    static void RegisterController();

    static constexpr Platform::Color kYellow{1, 1, 0, 1};
    static constexpr Platform::Color kRed{1, 0, 0, 1};
    static constexpr Platform::Color kWhite{1, 1, 1, 1};

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // The engine's view of the HUD.
    class EngineView : public InGame::EngineHud {
    public:
        void Show(float time) override { TopHud::Show(time); }
        void ShowMissionFx(int reward, int min, bool isComplete) override {
            TopHud::ShowMissionFx(reward, min, isComplete);
        }
        void ShowCoinGetFx(const std::vector<Platform::Vector2>& positions) override {
            TopHud::ShowCoinGetFx(positions);
        }
    };

    Platform::Routine Co_ChangeFx(int changeValue, bool increase);
    void SetCashText(long long value);

    EngineView engineView_;
    Platform::RoutineHandle missionRoutine_;
};

} // namespace MetaGame
