#include "platform/frame_loop.h"

#include "platform/frame_clock.h"
#include "platform/logger.h"
#include "platform/main_thread_queue.h"
#include "platform/routine.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Platform {
namespace {

constexpr double kConditionPollSeconds = 0.25;

struct Hook {
    FrameLoop::HookId id;
    std::function<void()> run;
    bool removed = false;
};

struct LoopState {
    std::array<std::vector<Hook>, 4> phases;
    FrameLoop::HookId nextId = 1;
    int running = 0;
    bool frameRequested = false;
    std::optional<double> frameRequestedAt;     // game time
    std::optional<double> frameRequestedAtReal; // real time
};

// Never destroyed: a backend held by a static removes its hooks during exit,
// in any order with this state.
LoopState& State() {
    static LoopState* state = new LoopState();
    return *state;
}

// Hooks added while a phase runs start next frame; removed ones stop at once.
void RunPhase(FramePhase phase) {
    LoopState& s = State();
    std::vector<Hook>& hooks = s.phases[static_cast<size_t>(phase)];
    ++s.running;
    const size_t count = hooks.size();
    for (size_t i = 0; i < count; ++i) {
        if (hooks[i].removed) continue;
        const std::function<void()> run = hooks[i].run; // the hook may remove itself
        RunGuarded("Frame hook failed", run);
    }
    --s.running;
    if (s.running == 0) std::erase_if(hooks, [](const Hook& h) { return h.removed; });
}

} // namespace

FrameLoop::HookId FrameLoop::AddHook(FramePhase phase, std::function<void()> hook) {
    LoopState& s = State();
    const HookId id = s.nextId++;
    s.phases[static_cast<size_t>(phase)].push_back({id, std::move(hook)});
    return id;
}

void FrameLoop::RemoveHook(HookId id) {
    LoopState& s = State();
    for (auto& hooks : s.phases) {
        for (Hook& h : hooks)
            if (h.id == id) h.removed = true;
        if (s.running == 0) std::erase_if(hooks, [](const Hook& h) { return h.removed; });
    }
}

void FrameLoop::RunFrame() {
    State().frameRequested = false;
    State().frameRequestedAt.reset();
    State().frameRequestedAtReal.reset();
    FrameClock::BeginFrame();
    RunPhase(FramePhase::Input);
    RunPhase(FramePhase::Update);
    Scheduler::RunRoutines();
    RunPhase(FramePhase::Animation);
    RunPhase(FramePhase::Draw);
    // What runs after drawing shows on the next frame.
    size_t afterDraw = Scheduler::RunEndOfFrame();
    afterDraw += MainThreadQueue::Drain();
    if (afterDraw > 0) RequestFrame();
}

void FrameLoop::RequestFrame() { State().frameRequested = true; }

void FrameLoop::RequestFrameAt(double gameTime) {
    std::optional<double>& at = State().frameRequestedAt;
    at = at ? std::min(*at, gameTime) : gameTime;
}

void FrameLoop::RequestFrameAtRealTime(double realTime) {
    std::optional<double>& at = State().frameRequestedAtReal;
    at = at ? std::min(*at, realTime) : realTime;
}

FrameWake FrameLoop::NextWake() {
    const RoutineWake routines = Scheduler::NextWake();
    FrameWake wake;
    wake.nextFrame = State().frameRequested || routines.everyFrame || MainThreadQueue::Pending() > 0;
    wake.gameTime = routines.gameTime;
    if (const auto at = State().frameRequestedAt) wake.gameTime = wake.gameTime ? std::min(*wake.gameTime, *at) : *at;
    wake.realTime = routines.realTime;
    if (const auto at = State().frameRequestedAtReal)
        wake.realTime = wake.realTime ? std::min(*wake.realTime, *at) : *at;
    // Conditions are checked on every frame that runs. What clears them comes
    // from the frame's own work or from posted completions (which wake the
    // loop), so a quiet loop looks again only now and then, not every frame.
    if (routines.condition) {
        const double poll = Time::realtimeSinceStartup() + kConditionPollSeconds;
        wake.realTime = wake.realTime ? std::min(*wake.realTime, poll) : poll;
    }
    return wake;
}

} // namespace Platform
