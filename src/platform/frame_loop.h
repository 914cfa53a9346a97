// One frame, in this order:
//   1. Input hooks (poll input, dispatch pointer and key events to the scene)
//   2. Update hooks (per-frame hooks such as the application's back-key test)
//   3. frame routines and due delayed calls
//   4. Animation hooks (tweens and animators)
//   5. Draw hooks, then routines waiting for the end of the frame
//   6. the main-thread queue
// Backends and subsystems add hooks; RunFrame is called by the backend's loop.
#pragma once

#include <cstdint>
#include <functional>

namespace Platform {

enum class FramePhase { Input, Update, Animation, Draw };

class FrameLoop {
public:
    using HookId = uint64_t;

    static HookId AddHook(FramePhase phase, std::function<void()> hook);
    static void RemoveHook(HookId id);
    static void RunFrame();
};

} // namespace Platform
