// Reading the whole season: all 1,250 shipped level files through the level
// reader, texts already in memory (loading from disk is the resource loader's).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "puzzle/engine.h"

namespace {

const std::string kLevels = std::string(WORDLACE_SOURCE_ASSETS) + "/text/level";

// Binary mode passes line endings to the parser unchanged. A file that cannot be opened gives an
// empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

const std::vector<std::string>& SeasonTexts() {
    // Loaded on the first call and kept, so when the library runs the benchmark function again to
    // settle its iteration count, the disk is not read again.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all;
        for (const auto& entry : std::filesystem::directory_iterator(kLevels)) all.push_back(ReadFile(entry.path()));
        return all;
    }();
    return texts;
}

void BM_ParseSeason(benchmark::State& state) {
    const auto& texts = SeasonTexts();
    // Summed over all passes: one unreadable level in three passes counts as 3. Only zero matters
    // to the check after the loop.
    size_t failed = 0;
    for (auto _ : state) {
        for (const auto& text : texts) {
            auto crossword = InGame::Engine::ParseCrosswordFile(text);
            failed += !crossword;
            benchmark::DoNotOptimize(crossword);
        }
    }
    // Checked outside the loop to keep it out of the timing. An extra file in the directory fails
    // the count too.
    if (texts.size() != 1250 || failed) state.SkipWithError("the season is not 1,250 readable levels");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_ParseSeason)->Unit(benchmark::kMillisecond);

void BM_ParseOneTenByTen(benchmark::State& state) {
    const std::string text = ReadFile(kLevels + "/season1_10x10_250");
    // The parsed result is a temporary, so its destruction is timed along with the parse.
    for (auto _ : state) benchmark::DoNotOptimize(InGame::Engine::ParseCrosswordFile(text));
}
BENCHMARK(BM_ParseOneTenByTen)->Unit(benchmark::kMicrosecond);

} // namespace
