// The game in the SDL window; needs a display (run it under xvfb-run). The
// window is what the display gives: on a 1920x1080 screen 546x972, with
// WORDLACE_FULLSCREEN=true the whole screen.
//
//   BM_TitleIdle*: the title left alone for kMeasureSeconds of wall time on
//   the real clock, the loop sleeping between the frames that have work; the
//   process's CPU time over that time (all threads) as a share of one core.
//   BM_InGameFrame: a 10x10 stage mid-play stepped frame by frame: the
//   frame's own work and drawing (frame_ms) and sending the changed
//   rectangles to the window (present_ms).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "data/wl_user.h"
#include "game_session.h"
#include "metagame/top_hud.h"
#include "platform/frame_loop.h"
#include "platform/local_clock.h"
#include "platform/routine.h"
#include "platform/screen.h"
#include "platform/sdl/window_backend.h"

namespace {

constexpr double kSettleSeconds = 3;
constexpr double kMeasureSeconds = 20;

std::unique_ptr<Platform::Backend> Window() {
    std::string error;
    return Platform::CreateWindowBackend("Wordlace", error);
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void TitleIdle(benchmark::State& state, const std::function<void()>& beforeStart) {
    for (auto _ : state) {
        Bench::GameSession game("", Window, true, beforeStart);
        if (!game.ok()) {
            state.SkipWithError("no window (is DISPLAY set?) or the game did not start");
            return;
        }
        double cpu = 0, wall = 0;
        int64_t frames = 0;
        Platform::RoutineOwner timer;
        timer.DelayCall([&] {
            cpu = CpuSeconds();
            wall = WallSeconds();
            frames = Platform::Time::frameCount();
        }, static_cast<float>(kSettleSeconds));
        timer.DelayCall([&] {
            cpu = CpuSeconds() - cpu;
            wall = WallSeconds() - wall;
            frames = Platform::Time::frameCount() - frames;
            game.backend().Quit();
        }, static_cast<float>(kSettleSeconds + kMeasureSeconds));
        game.backend().Run();
        state.counters["cpu_percent"] = wall > 0 ? 100 * cpu / wall : 0;
        state.counters["frames_per_s"] = wall > 0 ? static_cast<double>(frames) / wall : 0;
        state.counters["width"] = Platform::Screen::width();
        state.counters["height"] = Platform::Screen::height();
    }
}

// A fresh profile: the daily bonus button bounces (a looping animation).
void BM_TitleIdle_BonusBouncing(benchmark::State& state) { TitleIdle(state, {}); }
// The bonus taken today: its count-down label changes once a second.
void BM_TitleIdle_BonusTaken(benchmark::State& state) {
    TitleIdle(state, [] { WLUser::SetLastDailyBonusTime(Platform::LocalClock::Now()); });
}

void BM_InGameFrame(benchmark::State& state) {
    Bench::GameSession game("10x10_1", Window, true);
    if (!game.ok()) {
        state.SkipWithError("no window (is DISPLAY set?) or the game did not start");
        return;
    }
    Platform::FrameClock::UseFixedStep();
    auto& backend = game.backend();
    for (int i = 0; i < 5; ++i) backend.StepFrame();
    MetaGame::TopHud::Show(0);
    for (int i = 0; i < 30; ++i) backend.StepFrame();
    using Clock = std::chrono::steady_clock;
    double frame = 0, present = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        Platform::FrameLoop::RunFrame();
        const auto b = Clock::now();
        backend.Present();
        present += std::chrono::duration<double, std::milli>(Clock::now() - b).count();
        frame += std::chrono::duration<double, std::milli>(b - a).count();
    }
    state.counters["frame_ms"] = benchmark::Counter(frame, benchmark::Counter::kAvgIterations);
    state.counters["present_ms"] = benchmark::Counter(present, benchmark::Counter::kAvgIterations);
    state.counters["width"] = Platform::Screen::width();
    state.counters["height"] = Platform::Screen::height();
}

} // namespace

BENCHMARK(BM_TitleIdle_BonusBouncing)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TitleIdle_BonusTaken)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_InGameFrame)->Unit(benchmark::kMillisecond);
