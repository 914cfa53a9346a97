// The developer's way into a stage while there is no title screen:
// `wordlace --stage 5x5_1`, and the default start (5x5 at the player's
// progress). The stage is played as the daily slot of its size, with that
// slot's mission and coin word; when it ends, the next stage of the same size
// follows. Nothing is counted or stored beyond what play itself stores
// (hints used, coins of the coin word).
#pragma once

#include <string>

namespace App {

class DevStage {
public:
    // "5x5_1" -> size 5, stage 1 (sizes 5, 7, 9, 10, 11; stages 1..250); false otherwise.
    static bool Parse(const std::string& name, int& size, int& stage);
    // Shows the in-game screen and starts the stage; false when it cannot start.
    static bool Play(int size, int stage);
    // The 5x5 stage after the player's last one.
    static bool PlayAtProgress();
    // The daily slot of a grid size (5 -> 0 ... 11 -> 4); -1 for other sizes.
    static int SlotOf(int size);
};

} // namespace App
