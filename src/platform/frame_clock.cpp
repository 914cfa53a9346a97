#include "platform/frame_clock.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace Platform {
namespace {

using Clock = std::chrono::steady_clock;

// A long stall (debugger, dragged window) must not move game time by seconds.
constexpr double kMaxRealDelta = 1.0 / 3.0;

// In fixed-step mode times are products (frames * step) rather than sums, so
// 60 steps of 1/60 are exactly one second and waits land on the same frame on
// every run.
struct ClockState {
    bool fixed = false;
    double step = FrameClock::kFixedStep;
    int64_t frames = 0;
    float timeScale = 1.0f;
    float delta = 0;
    float unscaledDelta = 0;
    double gameTime = 0;
    double realTime = 0;
    double levelLoadTime = 0;
    double idle = 0;         // before the current frame
    double pendingIdle = 0;  // before the next one
    // Since the last change of mode or scale: game and real time then, and the frame.
    double gameBase = 0;
    double realBase = 0;
    int64_t frameBase = 0;
    Clock::time_point lastFrame = Clock::now();
    Clock::time_point realStart = Clock::now();
};

ClockState& State() {
    static ClockState state;
    return state;
}

void Rebase(ClockState& s) {
    s.gameBase = s.gameTime;
    s.realBase = s.realTime;
    s.frameBase = s.frames;
    s.lastFrame = Clock::now();
    s.realStart = s.lastFrame;
}

} // namespace

float Time::deltaTime() { return State().delta; }
float Time::unscaledDeltaTime() { return State().unscaledDelta; }
double Time::time() { return State().gameTime; }

double Time::realtimeSinceStartup() {
    const ClockState& s = State();
    if (s.fixed) return s.realTime;
    return s.realBase + std::chrono::duration<double>(Clock::now() - s.realStart).count();
}

double Time::timeSinceLevelLoad() { return State().gameTime - State().levelLoadTime; }
int64_t Time::frameCount() { return State().frames; }
double Time::idleTime() { return State().idle; }
float Time::timeScale() { return State().timeScale; }

void Time::SetTimeScale(float scale) {
    ClockState& s = State();
    s.timeScale = std::max(0.0f, scale);
    s.realTime = realtimeSinceStartup();
    Rebase(s);
}

void FrameClock::UseFixedStep(double step) {
    ClockState& s = State();
    // Before the first frame real time starts at zero, so fixed-step runs agree
    // to the last digit; later it carries on from where it is.
    s.realTime = s.frames == 0 ? 0.0 : Time::realtimeSinceStartup();
    s.fixed = true;
    s.step = step > 0 ? step : kFixedStep;
    Rebase(s);
}

void FrameClock::UseRealTime() {
    ClockState& s = State();
    s.realTime = Time::realtimeSinceStartup();
    s.fixed = false;
    Rebase(s);
}

bool FrameClock::IsFixedStep() { return State().fixed; }

void FrameClock::BeginFrame() {
    ClockState& s = State();
    ++s.frames;
    s.idle = std::exchange(s.pendingIdle, 0.0);
    const double previousGame = s.gameTime;
    const double previousReal = s.realTime;
    if (s.fixed) {
        const auto steps = static_cast<double>(s.frames - s.frameBase);
        s.realTime = s.realBase + steps * s.step;
        s.gameTime = s.gameBase + steps * s.step * s.timeScale;
        s.unscaledDelta = static_cast<float>(s.realTime - previousReal);
    } else {
        const Clock::time_point now = Clock::now();
        const double real = std::chrono::duration<double>(now - s.lastFrame).count();
        s.lastFrame = now;
        s.realTime = s.realBase + std::chrono::duration<double>(now - s.realStart).count();
        s.unscaledDelta = static_cast<float>(std::clamp(real, 0.0, kMaxRealDelta));
        s.gameTime = previousGame + static_cast<double>(s.unscaledDelta) * s.timeScale;
    }
    s.delta = static_cast<float>(s.gameTime - previousGame);
}

void FrameClock::PassIdleTime(double seconds) {
    ClockState& s = State();
    if (s.fixed || seconds <= 0) return;
    s.lastFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    s.gameTime += seconds * s.timeScale;
    s.pendingIdle += seconds * s.timeScale;
}

void FrameClock::MarkMainScreenLoaded() { State().levelLoadTime = State().gameTime; }

void FrameClock::Reset() { State() = ClockState{}; }

} // namespace Platform
