// Cost of one frame's routine step with many live routines.
#include "platform/frame_clock.h"
#include "platform/frame_loop.h"
#include "platform/routine.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Platform;

// Loops until its owner stops it. It keeps a reference to the counter, so the counter must outlive
// the routine; callers declare it before the owner.
Routine Ticker(int64_t& ticks) {
    while (true) {
        co_await NextFrame{};
        ++ticks;
    }
}

Routine Sleeper(int64_t& ticks) {
    while (true) {
        co_await WaitForSeconds{0.5f};
        ++ticks;
    }
}

template <Routine (*Make)(int64_t&)>
void RunFrames(benchmark::State& state) {
    // With a fixed step, game time per frame does not depend on how fast the machine runs, so
    // half-second waits span a steady number of frames.
    FrameClock::Reset();
    FrameClock::UseFixedStep();
    const auto count = static_cast<int>(state.range(0));
    int64_t ticks = 0;
    RoutineOwner owner;
    for (int i = 0; i < count; ++i) owner.StartRoutine(Make(ticks));
    for (auto _ : state) FrameLoop::RunFrame();
    benchmark::DoNotOptimize(ticks);
    // Read before the routines are stopped, while they still count as live.
    state.counters["routines"] = static_cast<double>(Scheduler::LiveRoutineCount());
    // One item is one routine for one frame: 50 frames with 1,000 routines make 50,000 items.
    state.SetItemsProcessed(state.iterations() * count);
    owner.StopAllRoutines();
}

// Every routine resumes every frame.
void BM_FrameWithRoutinesResumedEachFrame(benchmark::State& state) { RunFrames<Ticker>(state); }
BENCHMARK(BM_FrameWithRoutinesResumedEachFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Routines waiting for seconds: most frames only test their wait.
void BM_FrameWithRoutinesWaitingSeconds(benchmark::State& state) { RunFrames<Sleeper>(state); }
BENCHMARK(BM_FrameWithRoutinesWaitingSeconds)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Starting and stopping a routine.
void BM_StartAndStopRoutine(benchmark::State& state) {
    int64_t ticks = 0;
    RoutineOwner owner;
    // No frame runs in this loop, so each routine is stopped at its first wait and ticks stays 0.
    for (auto _ : state) owner.StopRoutine(owner.StartRoutine(Ticker(ticks)));
    benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_StartAndStopRoutine);

} // namespace
