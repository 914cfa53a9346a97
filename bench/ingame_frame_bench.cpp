// The in-game screen's cost: one frame of a 10x10 stage with the HUD and 14
// answer buttons, headless, and the start-up to the first drawn frame (in
// process, and as a whole process run of the binary).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game_session.h"
#include "metagame/top_hud.h"
#include "platform/headless/headless_backend.h"
#include "platform/sdl/software_renderer.h"

extern char** environ;

namespace {

using Bench::TempDir;

// One game, started headless on a surface of the given size.
class Game : public Bench::GameSession {
public:
    Game(const std::string& stage, int width, int height)
        : GameSession(stage, [=] { return std::unique_ptr<Platform::Backend>(Platform::HeadlessBackend::Create(width, height)); }) {}
};

// A 10x10 stage mid-play: the count-down running, the HUD shown, 14 buttons.
// The focus marker moves every frame and the count-down label changes every
// second: a frame repaints those. repaintAll paints every pixel every frame
// (what each frame cost before frames repainted only what changed).
void InGameFrame(benchmark::State& state, int width, int height, bool repaintAll = false) {
    Game game("10x10_1", width, height);
    if (!game.ok()) {
        state.SkipWithError("the game did not start");
        return;
    }
    auto& backend = game.backend();
    auto& renderer = dynamic_cast<Platform::SoftwareRenderer&>(backend.renderer());
    for (int i = 0; i < 5; ++i) backend.StepFrame();
    MetaGame::TopHud::Show(0);
    for (int i = 0; i < 5; ++i) backend.StepFrame();
    double painted = 0;
    for (auto _ : state) {
        if (repaintAll) renderer.InvalidateAll();
        backend.StepFrame();
        painted += static_cast<double>(renderer.lastFrame().pixelsPainted);
    }
    state.counters["pixels_painted"] = benchmark::Counter(painted, benchmark::Counter::kAvgIterations);
}

void BM_InGameFrame_720x1280(benchmark::State& state) { InGameFrame(state, 720, 1280); }
void BM_InGameFrame_720x1280_RepaintAll(benchmark::State& state) { InGameFrame(state, 720, 1280, true); }
// The same frame on a tiny surface: the scene's own work, nearly without pixels.
void BM_InGameFrame_90x160(benchmark::State& state) { InGameFrame(state, 90, 160); }
// Full screen at 1080p and 4K: the canvas letterboxed in a landscape output,
// with the clue list beside it (and at 1600x1000, a wide window).
void BM_InGameFrame_1600x1000(benchmark::State& state) { InGameFrame(state, 1600, 1000); }
void BM_InGameFrame_1920x1080(benchmark::State& state) { InGameFrame(state, 1920, 1080); }
void BM_InGameFrame_3840x2160(benchmark::State& state) { InGameFrame(state, 3840, 2160); }
void BM_InGameFrame_3840x2160_RepaintAll(benchmark::State& state) { InGameFrame(state, 3840, 2160, true); }

// Start-up in this process (fonts already open after the first run), to the
// first drawn frame, and to the frame that shows the stage (the tables come
// in over the first frames).
void StartTo(benchmark::State& state, int frames) {
    for (auto _ : state) {
        Game game("5x5_1", 720, 1280);
        for (int i = 0; i < frames; ++i) game.backend().StepFrame();
        benchmark::DoNotOptimize(InGame::Engine::GetCurrentBlock());
    }
}
void BM_StartToFirstFrame_InProcess(benchmark::State& state) { StartTo(state, 1); }
void BM_StartToStageShown_InProcess(benchmark::State& state) { StartTo(state, 3); }

// The game binary of this build: bench/bench_ingame_frame -> wordlace.
std::string GameBinary() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path().parent_path() / "wordlace").string();
}

// The binary from exec to exit: start-up, the first frame, then quit.
void BM_ColdStartProcess(benchmark::State& state) {
    const std::string binary = GameBinary();
    const std::string dir = TempDir();
    const std::string script = dir + "/quit.txt";
    FILE* f = fopen(script.c_str(), "w");
    if (f) {
        fputs("frames 2\nquit\n", f);
        fclose(f);
    }
    for (auto _ : state) {
        const std::string data = dir + "/data";
        std::filesystem::remove_all(data);
        std::vector<std::string> args{binary, "--headless", "--script", script, "--data-dir", data};
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start the binary");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK(BM_InGameFrame_720x1280)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InGameFrame_720x1280_RepaintAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InGameFrame_90x160)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InGameFrame_1600x1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InGameFrame_1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InGameFrame_3840x2160)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InGameFrame_3840x2160_RepaintAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToFirstFrame_InProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToStageShown_InProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStartProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
