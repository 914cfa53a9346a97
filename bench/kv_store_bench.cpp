// The key-value store: 1,000 writes (each its own durable commit) and 1,000 reads.
#include "platform/kv_store.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Platform::Prefs;

struct TempStore {
    TempStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wordlace-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : std::filesystem::temp_directory_path().string();
        Prefs::Open(dir + "/prefs.sqlite");
    }
    ~TempStore() {
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
};

std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < 1000; ++i) keys.push_back("Wordlace.Key_" + std::to_string(i));
    return keys;
}

void BM_Write1000Ints(benchmark::State& state) {
    TempStore store;
    const std::vector<std::string> keys = Keys();
    int value = 0;
    for (auto _ : state)
        for (const std::string& key : keys) Prefs::SetInt(key, ++value);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Write1000Ints)->Unit(benchmark::kMillisecond);

void BM_Write1000Texts(benchmark::State& state) {
    TempStore store;
    const std::vector<std::string> keys = Keys();
    // A text that differs each time: SQLite skips rewriting an unchanged row.
    const std::string text = "2026. 12. 22. 오후 3:04:";
    int n = 0;
    for (auto _ : state)
        for (const std::string& key : keys) Prefs::SetString(key, text + std::to_string(++n % 60));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Write1000Texts)->Unit(benchmark::kMillisecond);

void BM_Read1000Ints(benchmark::State& state) {
    TempStore store;
    const std::vector<std::string> keys = Keys();
    for (const std::string& key : keys) Prefs::SetInt(key, 7);
    long long sum = 0;
    for (auto _ : state)
        for (const std::string& key : keys) sum += Prefs::GetInt(key, 0);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Read1000Ints)->Unit(benchmark::kMillisecond);

void BM_Read1000Texts(benchmark::State& state) {
    TempStore store;
    const std::vector<std::string> keys = Keys();
    for (const std::string& key : keys) Prefs::SetString(key, "value");
    size_t length = 0;
    for (auto _ : state)
        for (const std::string& key : keys) length += Prefs::GetString(key).size();
    benchmark::DoNotOptimize(length);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Read1000Texts)->Unit(benchmark::kMillisecond);

// 1,000 writes, then the full checkpoint the game asks for at quit.
void BM_Write1000ThenFlush(benchmark::State& state) {
    TempStore store;
    const std::vector<std::string> keys = Keys();
    int value = 0;
    for (auto _ : state) {
        for (const std::string& key : keys) Prefs::SetInt(key, ++value);
        Prefs::Flush();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Write1000ThenFlush)->Unit(benchmark::kMillisecond);

} // namespace
