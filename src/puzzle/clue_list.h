// The clue list: on a window wider than the 9:16 game area, the stage's
// Across clues in the side area on the left of the game and its Down clues on
// the right, each with its number; the current word's clue is highlighted and
// kept in view, solved ones carry a tick, and a click on a clue makes its word
// current. On a window with no room beside the game it stays hidden.
//
// Scene: scenes/ingame, node "m_ClueList" (controller "InGame.ClueList"),
// beside the in-game screen: m_AcrossPanel and m_DownPanel hang outside the
// game area's left and right edges, each with a Heading and a list
// (m_AcrossList, m_DownList) of ClueRow cells (Highlight, Number, Clue, Solved);
// m_Backdrop, behind the game, fills the rest of the window meanwhile.
//
// It reads the engine each frame and changes its nodes only when what they
// show changes, so a quiet frame draws nothing new.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/component.h"

namespace Platform {
class ListView;
class Node;
class SceneBinder;
class Text;
} // namespace Platform

namespace InGame {

class ClueList : public Platform::Behaviour {
public:
    // Room beside the game below this (world units) shows no list.
    static constexpr float kMinPanelWidth = 300;
    static constexpr float kMaxPanelWidth = 620;
    static constexpr float kMargin = 28;

    // Behind the game, filling the window around it while the list shows.
    Platform::Node* m_Backdrop = nullptr;
    Platform::Node* m_AcrossPanel = nullptr;
    Platform::Node* m_DownPanel = nullptr;
    Platform::ListView* m_AcrossList = nullptr;
    Platform::ListView* m_DownList = nullptr;

    explicit ClueList(Platform::SceneBinder& binder);

    // The width of each side panel for the current window; 0 when there is no room.
    static float PanelWidth();

    static void RegisterController();

protected:
    void Awake() override;
    void Update() override;

private:
    struct Row {
        int number = 0;
        std::string clue;
        bool solved = false;
        bool operator==(const Row&) const = default;
    };
    struct Side {
        Platform::Node* panel = nullptr;
        Platform::ListView* list = nullptr;
        Platform::Text* heading = nullptr;
        bool across = true;
        std::vector<Row> rows;
        int current = -1;
    };

    void Wire(Side& side);
    // Puts the engine's word slots of the side's orientation into its list.
    void Show(Side& side, std::vector<Row> rows, int current);
    void Fill(const Side& side, Platform::Node* cell, int index) const;
    void KeepInView(const Side& side) const;
    void OnClue(bool across, int index);

    Side across_;
    Side down_;
    std::pair<int, int> laidOutFor_;  // the screen size the panels were laid out for
};

} // namespace InGame
