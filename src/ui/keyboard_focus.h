// Keyboard focus over the buttons of one part of the screen (the top popup,
// the title): Tab and Shift+Tab move a visible ring between its shown,
// interactable buttons in drawing order, Return presses the ringed button, or
// the part's default button while none is ringed.
//
// The popup manager drives it for whichever popup is on top, so every popup
// kind gets the ring and Return without code of its own; the title drives it
// for itself. One ring for the whole game; it is dropped when the part
// changes. Main thread only.
#pragma once

#include <vector>

namespace Platform {
class Button;
class Node;
} // namespace Platform

class KeyboardFocus {
public:
    // This frame's Tab and Return inside scope; true when one was used.
    static bool Handle(Platform::Node& scope, Platform::Button* defaultButton);
    // The ringed button, or none.
    static Platform::Button* Focused();
    // The buttons Tab walks through under scope, in drawing order.
    static std::vector<Platform::Button*> FocusableButtons(const Platform::Node& scope);
    // Moves the ring step buttons on (negative: back), wrapping around.
    static void Move(Platform::Node& scope, int step);
    // Takes the ring away.
    static void Clear();
    // ? or F1 this frame: the list of keys is asked for. Takes the key.
    static bool TakeHelpKey();
};
