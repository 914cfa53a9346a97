// The game's start-up as the backend sees it: registers the screens'
// controllers, builds the screens under the canvas (the in-game screen with
// the top HUD, then the popups above them), and creates the application
// object, whose Init runs the staged start-up.
#pragma once

#include <string>

namespace App {

struct StartOptions {
    // A stage to open while there is no title screen ("5x5_1"); empty: the
    // 5x5 stage at the player's progress.
    std::string stage;
    // A language for this run instead of the chosen one ("en", "ja", ...).
    std::string language;
    // The desktop window: links go to the desktop's handler.
    bool window = false;
};

// False (with an error logged) when a screen cannot be built or the stage name is wrong.
bool StartGame(const StartOptions& options);

} // namespace App
