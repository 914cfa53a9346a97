// Worker threads hand completions to the main thread through this queue; the
// frame loop drains it once per frame, after drawing. Post is thread-safe;
// Drain runs on the main thread only. Work posted while draining runs next frame.
// A loop that sleeps between frames sets a waker: Post calls it (from the
// posting thread) so that the work does not wait for the next input.
#pragma once

#include <functional>

namespace Platform {

class MainThreadQueue {
public:
    static void Post(std::function<void()> work);
    // Runs the posted work; how many ran.
    static size_t Drain();
    static void SetWaker(std::function<void()> waker);
    static size_t Pending();
};

} // namespace Platform
