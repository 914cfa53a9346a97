// One frame, in this order:
//   1. Input hooks (poll input, dispatch pointer and key events to the scene)
//   2. Update hooks (per-frame hooks such as the application's back-key test)
//   3. frame routines and due delayed calls
//   4. Animation hooks (tweens and animators)
//   5. Draw hooks, then routines waiting for the end of the frame
//   6. the main-thread queue
// Backends and subsystems add hooks; RunFrame is called by the backend's loop.
//
// The window's loop sleeps while no frame has work: NextWake says when one
// has (routine waits, delayed calls, anything that asked with RequestFrame:
// tweens, animators, a coasting list, a frame that changed pixels or ran work
// after drawing). Input and posted work wake the loop on their own. Routines
// waiting for a condition are checked on the frames that run, and a few
// times a second when none does.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace Platform {

enum class FramePhase { Input, Update, Animation, Draw };

struct FrameWake {
    bool nextFrame = false;          // the next frame has work (animations, frame waits)
    std::optional<double> gameTime;  // else the earliest game time something is due
    std::optional<double> realTime;  // and real time (Time::realtimeSinceStartup)
};

class FrameLoop {
public:
    using HookId = uint64_t;

    static HookId AddHook(FramePhase phase, std::function<void()> hook);
    static void RemoveHook(HookId id);
    static void RunFrame();

    // The next frame must run (something animates, or changed after drawing).
    // Asked during a frame or between frames; a frame's start clears it.
    static void RequestFrame();
    // A frame must run once game time reaches gameTime (an animation holding still until then).
    static void RequestFrameAt(double gameTime);
    // A frame must run once real time (Time::realtimeSinceStartup) reaches realTime,
    // whatever the time scale: for looking at something outside the game now and then.
    static void RequestFrameAtRealTime(double realTime);
    static FrameWake NextWake();
};

} // namespace Platform
