// The game's clips: the ids it plays, and the effects loaded at start-up.
#pragma once

#include <string>

#include "ui/sound_manager.h"

class WLSoundManager : public App::SoundManager {
public:
    static inline const std::string BGM_title = "Casual Funny Puzzle Music (loop)";
    static inline const std::string BGM_play = "Casual Funny Puzzle Music (loop)";
    static inline const std::string SFX_success = "TaskDone2";
    static inline const std::string SFX_fail = "DM-CGS-36";
    static inline const std::string SFX_clear = "DM-CGS-45";
    static inline const std::string SFX_use_coin = "bonus_coin_1";
    static inline const std::string SFX_get_coin = "bonus_coin_1";

    // Names the framework's button and popup sounds and loads the effects
    // played most; right after Init at start-up.
    static void AssignClipID();
};
