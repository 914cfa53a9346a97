// The board: one square grid of cells on screen (Base) and its cells (Block).
//
// The play engine writes a puzzle into the cells, links neighbouring letter
// cells and moves each cell through its states; the board only shows what it
// is told and answers questions about its cells. It knows nothing of clues or
// judging.
//
// A board comes from the scene file scenes/prefabs/board (Base::Instantiate):
//
//   BoardNxN          Base; image board_frame
//     m_GridLayout    grid of N columns; holds the cells; N x N is m_Count
//       block (0)     Block, the template cell (and cell 0): button + images
//     Labels          grid laid out like the cells; holds the letter labels
//       blockTxt (0)  the template label; its child m_Text is cell 0's letter,
//                     m_Number the clue number in its corner, m_Cursor the
//                     current cell's outline, m_WrongMark a wrong entry's mark
//
// Init copies the template cell and label until there are m_Count of each,
// named "block ({0})" and "blockTxt ({0})". The labels sit in their own layer
// above all cells, so reordering the cells never covers a letter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/geometry.h"
#include "platform/routine.h"

namespace Platform {
class GridLayout;
class Image;
class Node;
class SceneBinder;
class Text;
} // namespace Platform

class Block : public Platform::Behaviour {
public:
    enum class State : int { None = 0, Question = 1, Focus = 2, Select = 3, Done = 4 };

    Block() = default;

    int idx = 0;
    Platform::Text* m_Text = nullptr;
    // The small clue number of a cell that starts a word (beside m_Text).
    Platform::Text* m_Number = nullptr;
    // The outline of the current cell and the mark of a wrong entry, so the
    // states differ by shape as well as by colour (beside m_Text).
    Platform::Node* m_Cursor = nullptr;
    Platform::Node* m_WrongMark = nullptr;
    Platform::Image* m_box1 = nullptr;
    Platform::Image* m_box2 = nullptr;
    Platform::Image* m_select = nullptr;
    Platform::Image* m_answer = nullptr;
    Platform::Image* m_focus1 = nullptr;
    Platform::Image* m_focus2 = nullptr;
    Platform::Image* m_coin = nullptr;
    Platform::Image* m_coin_bg = nullptr;
    State m_State = State::None;
    std::string answerText;  // one character (UTF-8); empty for a blocked cell
    int questionNumber = 0;
    Block* right = nullptr;
    Block* down = nullptr;
    Block* left = nullptr;
    Block* up = nullptr;
    bool hasCoin = false;

    // Shows the clue number in the cell's corner; 0 shows none.
    void ShowNumber(int number);
    // The outline of the cell the next letter goes into.
    void ShowCursor(bool shown);
    void SetNone();
    void SetQuestionState();
    // Also starts the bobbing of m_focus2 (Co_AnswerFx).
    void SetFocusState();
    void SetSelectState(const std::string& inputText);
    void SetDoneState();
    // The look of the current state again; in Select it keeps the shown letter.
    void Refresh();
    void RevertCoin();
    // The entry look tinted as wrong (the wrong-word effect), or back to its own colour.
    void SetWrongLook(bool wrong);
    // The shown letter equals answerText (ordinal comparison).
    bool IsSuccess() const;
    // The cell's tap handler: the engine selects the word through this cell.
    void OnSelected();

    // The bobbing of the focus marker while the cell is in Focus.
    Platform::Routine Co_AnswerFx();

    // Binds the images (and, for the template, m_Text) and the tap of the
    // cell's button. Copies made by Base::Init bind through their own node.
    void Bind(Platform::SceneBinder& binder, bool withText);

    std::unique_ptr<Platform::Component> Clone() const override;

protected:
    void OnEnable() override;

private:
    void HideAll();
    void TintNumber(bool onDark);
    void ShowLetter(const std::string& text, Platform::Vector2 at);
    void StartAnswerFx();

    Platform::RoutineHandle answerFx_;
};

class Base : public Platform::Behaviour {
public:
    explicit Base(Platform::SceneBinder& binder);

    int m_Count = 0;
    Block* m_PrefBlock = nullptr;
    Platform::Node* m_PrefBlockText = nullptr;
    Platform::GridLayout* m_GridLayout = nullptr;
    std::vector<Block*> blocks;

    int rowCnt() const { return rowCnt_; }

    // Prepares the board for a stage of row_cnt rows; returns the board.
    Base* Init(int row_cnt);
    // Lets later drawing-order changes leave the cells where they are.
    void GridOff();
    void LinkBlocks();
    // The cell at column x, row y; none outside the rows given to Init.
    Block* operator()(int x, int y) const;
    // The cell at index i; none outside the array.
    Block* operator[](int i) const;
    // The first numbered cell, in index order, that is open itself or has an
    // open right or down neighbour; none when no cell qualifies.
    Block* GetNumberBlock() const;
    // Solved cells above all others in drawing order.
    void ReorderingDoneBlock();
    // Chooses the coin word at random (a vertical one when the picked cell
    // lies in one) and marks its cells.
    void PlaceCoinBlock();
    // The cells still marked with the coin, in reading order.
    std::vector<Block*> CoinBlocks() const;

    // The board prefab of `rows` rows (5, 7, 9 or 10) under parent, renamed
    // when name is given; none (and an error) otherwise.
    static Base* Instantiate(Platform::Node& parent, int rows, const std::string& name = {});
    // Registers the "Base" and "Block" controllers of the board scene file.
    static void RegisterControllers();

private:
    int rowCnt_ = 0;
};
