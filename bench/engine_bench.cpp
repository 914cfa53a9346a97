// The play engine on the largest shipped level (most letter cells): starting
// the stage, and solving every word through the engine's own calls, as the
// answer buttons and the right-result effect drive it. No screens are drawn.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../tests/puzzle/engine_doubles.h"
#include "platform/logger.h"
#include "platform/node.h"
#include "platform/resources.h"
#include "puzzle/engine.h"

namespace {

using InGame::Engine;

struct Largest {
    std::string path;
    int size = 0;
    int letters = 0;
};

Largest FindLargestLevel() {
    Largest best;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(WORDLACE_SOURCE_ASSETS) + "/text/level")) {
        const std::string name = entry.path().filename().string();
        const std::string path = "text/level/" + name;
        const auto text = Platform::Resources::LoadText(path);
        const auto crossword = text ? Engine::ParseCrosswordFile(*text) : std::nullopt;
        if (!crossword) continue;
        int letters = 0;
        for (const auto& row : crossword->cells)
            for (const auto& cell : row) letters += !cell.isBlock;
        if (letters > best.letters) best = {path, std::stoi(name.substr(name.find('_') + 1)), letters};
    }
    return best;
}

// The engine with its recording screen and boards, for one benchmark (not a
// static: boards must go before the routine scheduler does at exit).
struct Setup {
    Setup() : holder(Platform::Node::Create("boards")), screen(*holder), level(FindLargestLevel()) {
        Platform::Logger::SetStderrEnabled(false);
        Engine::SetScreen(&screen);
        Engine::SetHud(&hud);
    }
    ~Setup() {
        Engine::Reset();
        Engine::SetScreen(nullptr);
        Engine::SetHud(nullptr);
    }
    std::unique_ptr<Platform::Node> holder;
    EngineTest::RecordingScreen screen;
    EngineTest::RecordingHud hud;
    Largest level;
    bool ended = false;

    bool Start() {
        ended = false;
        screen.bottomInfos.clear();
        screen.results.clear();
        return Engine::PlayGame(level.path, level.size, 0, true, 0, 0, false, [this](bool) { ended = true; });
    }
    // Every word: its open cells' letters, then the next word.
    int Solve() {
        int words = 0;
        while (!ended && words <= level.letters) {
            for (Block* current = Engine::GetCurrentBlock(); current && current->m_State != Block::State::Done;
                 current = Engine::GetCurrentBlock()) {
                const size_t results = screen.results.size();
                Engine::InputAnswer(Engine::GetCurrentBlockText());
                if (screen.results.size() != results) break;
            }
            Engine::SetNextQuestion();
            ++words;
        }
        return words;
    }
};

void BM_PlayGameLargestLevel(benchmark::State& state) {
    Setup setup;
    for (auto _ : state) benchmark::DoNotOptimize(setup.Start());
    state.SetLabel(setup.level.path);
}
BENCHMARK(BM_PlayGameLargestLevel)->Unit(benchmark::kMicrosecond);

void BM_SolveEveryWordOfTheLargestLevel(benchmark::State& state) {
    Setup setup;
    int words = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup.Start();
        state.ResumeTiming();
        words = setup.Solve();
        if (!setup.ended) state.SkipWithError("the stage did not end");
    }
    state.SetLabel(setup.level.path + ", " + std::to_string(words) + " words, " + std::to_string(setup.level.letters) + " letters");
}
BENCHMARK(BM_SolveEveryWordOfTheLargestLevel)->Unit(benchmark::kMicrosecond);

void BM_PlayAndSolveTheLargestLevel(benchmark::State& state) {
    Setup setup;
    for (auto _ : state) {
        setup.Start();
        benchmark::DoNotOptimize(setup.Solve());
    }
    state.SetLabel(setup.level.path);
}
BENCHMARK(BM_PlayAndSolveTheLargestLevel)->Unit(benchmark::kMicrosecond);

} // namespace
