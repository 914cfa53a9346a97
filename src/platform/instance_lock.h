// One game per data folder. The first start claims the folder and listens on
// a local socket named for it; a later start on the same folder asks that game
// to bring its window to the front, and leaves instead of playing on a profile
// it could not save.
// Main thread only.
#pragma once

#include <functional>
#include <string>

namespace Platform {

class InstanceLock {
public:
    enum class Claim {
        Owner,         // this process plays; it answers later starts
        OtherRunning,  // another game has the folder and was asked to show itself
        Unavailable,   // no socket could be made (logged); play goes on unguarded
    };

    static Claim Acquire(const std::string& dataDir);
    // Run (on the main thread, at the start of a frame) for each later start.
    static void SetOnShowRequest(std::function<void()> onShow);
    // Answers waiting requests; the frame loop calls it once Acquire made this the owner.
    static void Poll();
    static void Release();
};

} // namespace Platform
