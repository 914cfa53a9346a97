// The play record of a stage. Play does not consult it; the exit question
// marks the stage paused while it is open.
#pragma once

struct PlayData {
    static inline bool IsPlaying = false;
    static inline bool IsPause = false;
};
