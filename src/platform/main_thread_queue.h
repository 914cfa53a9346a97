// Worker threads hand completions to the main thread through this queue; the
// frame loop drains it once per frame, after drawing. Post is thread-safe;
// Drain runs on the main thread only. Work posted while draining runs next frame.
#pragma once

#include <functional>

namespace Platform {

class MainThreadQueue {
public:
    static void Post(std::function<void()> work);
    static void Drain();
    static size_t Pending();
};

} // namespace Platform
