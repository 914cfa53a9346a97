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

#include "app/app_common.h"
#include "app/wordlace.h"
#include "data/keyed_settings.h"
#include "data/locale_text.h"
#include "data/reward_tables.h"
#include "data/server_static.h"
#include "game/app_start.h"
#include "metagame/top_hud.h"
#include "platform/frame_clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/kv_store.h"
#include "platform/logger.h"
#include "platform/paths.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "puzzle/engine.h"

extern char** environ;

namespace {

std::string TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wordlace-bench-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// One game, started headless on a surface of the given size.
class Game {
public:
    Game(const std::string& stage, int width, int height) : dir_(TempDir()) {
        Platform::Logger::SetStderrEnabled(false);
        Platform::Paths::SetDataDirOverride(dir_);
        Platform::Prefs::Open(dir_ + "/prefs.sqlite");
        Platform::FrameClock::Reset();
        backend_ = Platform::HeadlessBackend::Create(width, height);
        ok_ = backend_ && App::StartGame({stage, "", false});
    }
    ~Game() {
        Platform::Scene::Clear();
        Platform::Tween::KillAll();
        App::AppCommon::ResetForTests();
        InGame::Engine::Reset();
        App::Wordlace::SetFirstScreen(nullptr);
        Statics::ServerStatic::Clear();
        Statics::Systems::key_by_id.clear();
        Statics::RemoteConfig::key_by_id.clear();
        Server::Static::GameSystems::key_by_id.clear();
        Statics::Locale::key_by_id.clear();
        Server::Static::MessageReward::ForgetRewardSet();
        backend_.reset();
        Platform::Prefs::Close();
        Platform::Paths::SetDataDirOverride("");
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    bool ok() const { return ok_; }
    Platform::HeadlessBackend& backend() { return *backend_; }

private:
    std::string dir_;
    std::unique_ptr<Platform::HeadlessBackend> backend_;
    bool ok_ = false;
};

// A 10x10 stage mid-play: the count-down running, the HUD shown, 14 buttons.
void InGameFrame(benchmark::State& state, int width, int height) {
    Game game("10x10_1", width, height);
    if (!game.ok()) {
        state.SkipWithError("the game did not start");
        return;
    }
    game.backend().StepFrames(5);
    MetaGame::TopHud::Show(0);
    game.backend().StepFrames(5);
    for (auto _ : state) game.backend().StepFrame();
}

void BM_InGameFrame_720x1280(benchmark::State& state) { InGameFrame(state, 720, 1280); }
// The same frame on a tiny surface: the scene's own work, nearly without pixels.
void BM_InGameFrame_90x160(benchmark::State& state) { InGameFrame(state, 90, 160); }

// Start-up in this process (fonts already open after the first run), to the
// first drawn frame, and to the frame that shows the stage (the tables come
// in over the first frames).
void StartTo(benchmark::State& state, int frames) {
    for (auto _ : state) {
        Game game("5x5_1", 720, 1280);
        game.backend().StepFrames(frames);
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
BENCHMARK(BM_InGameFrame_90x160)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToFirstFrame_InProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToStageShown_InProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStartProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
