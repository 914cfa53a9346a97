// What the game did outside the screen, for the automation driver: the sound
// clips played and the links opened. The sound and link-opener services
// report here; the driver's `played` and `opened` take the lists.
// Recording is off until Enable (the driver turns it on), so a long windowed
// run keeps nothing. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class ActivityLog {
public:
    static void Enable(bool enabled);
    static bool enabled();

    // A clip started ("sfx/TaskDone2", "bgm/main"): the service's clip name.
    static void SoundPlayed(std::string_view clip);
    // A link handed to the opener ("https://...", "mailto:...").
    static void LinkOpened(std::string_view url);

    // The entries since the last call, oldest first; the list is emptied.
    static std::vector<std::string> TakePlayed();
    static std::vector<std::string> TakeOpened();
};

} // namespace Platform
