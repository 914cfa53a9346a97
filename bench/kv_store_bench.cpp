// The key-value store: 1,000 writes (each its own durable commit) and 1,000 reads.
#include "platform/kv_store.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Platform::Prefs;

// Gives each benchmark its own database file. Benchmarks declare it before their first Prefs call,
// so the store is open for their whole body and closed when they return.
struct TempStore {
    TempStore() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string and afterwards holds the real directory name.
        std::string pattern = (std::filesystem::temp_directory_path() / "wordlace-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : std::filesystem::temp_directory_path().string();
        Prefs::Open(dir + "/prefs.sqlite");
    }
    ~TempStore() {
        // Closed before the directory goes, so SQLite no longer holds files in it.
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
};

std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    keys.reserve(1000);
    for (int i = 0; i < 1000; ++i) keys.push_back("Wordlace.Key_" + std::to_string(i));
    return keys;
}

// Each iteration writes all 1,000 keys with write(key, n), n counting up so
// every write changes the row (SQLite skips rewriting an unchanged one).
template <typename Write>
void WriteAll(benchmark::State& state, Write write) {
    TempStore store;
    const std::vector<std::string> keys = Keys();
    // Carries on across iterations: key 0 gets 1 in the first pass and 1001 in the second.
    int n = 0;
    for (auto _ : state)
        for (const std::string& key : keys) write(key, ++n);
    // The 1000 must match the number of names Keys() returns, or the reported rate is wrong.
    state.SetItemsProcessed(state.iterations() * 1000);
}

// Each iteration reads all 1,000 keys, stored before with write(key, 7).
template <typename Write, typename Read>
void ReadAll(benchmark::State& state, Write write, Read read) {
    TempStore store;
    const std::vector<std::string> keys = Keys();
    // Filled before the loop, so the writes are not timed.
    for (const std::string& key : keys) write(key, 7);
    size_t sum = 0;
    for (auto _ : state)
        for (const std::string& key : keys) sum += read(key);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 1000);
}

void WriteInt(const std::string& key, int n) { Prefs::SetInt(key, n); }
// Successive passes still change each row, because 1000 % 60 is 40: key 0 ends in 1, then 41, then
// 21.
void WriteText(const std::string& key, int n) { Prefs::SetString(key, "2026. 12. 22. 오후 3:04:" + std::to_string(n % 60)); }

void BM_Write1000Ints(benchmark::State& state) { WriteAll(state, WriteInt); }
BENCHMARK(BM_Write1000Ints)->Unit(benchmark::kMillisecond);

void BM_Write1000Texts(benchmark::State& state) { WriteAll(state, WriteText); }
BENCHMARK(BM_Write1000Texts)->Unit(benchmark::kMillisecond);

void BM_Read1000Ints(benchmark::State& state) {
    ReadAll(state, WriteInt, [](const std::string& key) { return static_cast<size_t>(Prefs::GetInt(key, 0)); });
}
BENCHMARK(BM_Read1000Ints)->Unit(benchmark::kMillisecond);

void BM_Read1000Texts(benchmark::State& state) {
    // Adding up the lengths uses each returned text, so the reads cannot be optimised away.
    ReadAll(state, WriteText, [](const std::string& key) { return Prefs::GetString(key).size(); });
}
BENCHMARK(BM_Read1000Texts)->Unit(benchmark::kMillisecond);

// 1,000 writes, then the full checkpoint the game asks for at quit.
void BM_Write1000ThenFlush(benchmark::State& state) {
    TempStore store;
    const std::vector<std::string> keys = Keys();
    int value = 0;
    for (auto _ : state) {
        for (const std::string& key : keys) Prefs::SetInt(key, ++value);
        // Inside the timed loop, so each pass pays for one flush, though only the writes count as
        // items.
        Prefs::Flush();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Write1000ThenFlush)->Unit(benchmark::kMillisecond);

} // namespace
