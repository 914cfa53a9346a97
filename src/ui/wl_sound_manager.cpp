/*
 * Assigns the framework's three interface sounds, then passes five clip ids to CheckClip.
 */
#include "ui/wl_sound_manager.h"

void WLSoundManager::AssignClipID() {
    SFX_button = "DM-CGS-31";
    SFX_popup_open = "guiro_1";
    SFX_popup_close = "drum_2";
    for (const char* id : {"DM-CGS-31", "guiro_1", "drum_2", "DM-CGS-36", "TaskDone2"}) CheckClip(id, false);
}
