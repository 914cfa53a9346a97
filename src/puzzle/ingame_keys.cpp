// The keyboard in a stage: letters press the answer buttons, the arrows,
// Space and Tab move the current word, ? or F1 opens the list of keys.
#include <string>

#include "platform/advertising.h"
#include "platform/button.h"
#include "platform/input.h"
#include "platform/node.h"
#include "puzzle/engine.h"
#include "puzzle/ingame_ui_controller.h"
#include "ui/keyboard_focus.h"
#include "ui/popup_manager.h"

namespace InGame {

namespace {

using Platform::Input;
using Platform::KeyCode;

} // namespace

void UIController::HandleKeys() {
    // Letters typed at a full-screen advert would fill the board hidden beneath it.
    if (Platform::Advertising::Current().FullScreenShown()) return;
    if (KeyboardFocus::TakeHelpKey()) {
        PopupManager::ShowPopup(std::string("PopupShortcuts"));
        return;
    }
    struct Arrow {
        KeyCode key;
        int dx, dy;
    };
    // Rows grow downwards on the board.
    static constexpr Arrow kArrows[] = {
        {KeyCode::Left, -1, 0}, {KeyCode::Right, 1, 0}, {KeyCode::Up, 0, -1}, {KeyCode::Down, 0, 1}};
    for (const Arrow& arrow : kArrows) {
        if (Input::TakeKeyDown(arrow.key)) Engine::MoveSelection(arrow.dx, arrow.dy);
    }
    if (Input::TakeKeyDown(KeyCode::Space)) Engine::SwitchDirection();
    if (Input::TakeKeyDown(KeyCode::Tab)) Engine::SelectNextUnsolvedWord(Input::GetKey(KeyCode::Shift) ? -1 : 1);
    for (int k = static_cast<int>(KeyCode::A); k <= static_cast<int>(KeyCode::Z); ++k) {
        if (!Input::GetKeyDown(static_cast<KeyCode>(k))) continue;
        if (!PressLetter(std::string(1, static_cast<char>('a' + (k - static_cast<int>(KeyCode::A)))))) {
            ShakeAnswerButtons();
        }
    }
}

void UIController::ShakeAnswerButtons() {
    if (m_AnswerButtons.empty() || !m_AnswerButtons.front()) return;
    Platform::Node* grid = m_AnswerButtons.front()->node()->parent();
    // A shake already running keeps its own resting place.
    if (!grid || IsRunning(answerShakeRoutine_)) return;
    answerShakeRoutine_ = StartRoutine(Co_Shake(grid));
}

} // namespace InGame
