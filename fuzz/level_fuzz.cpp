// libFuzzer target: any text as a level file, then the playability check the
// engine runs on what was read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "puzzle/engine.h"
#include "quiet_log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietGameLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto crossword = InGame::Engine::ParseCrosswordFile(text, &error);
    if (!crossword) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    // A grid of size x size cells, each knowing where it stands.
    const int n = crossword->size;
    if (n < 0 || crossword->cells.size() != static_cast<size_t>(n)) __builtin_trap();
    for (int r = 0; r < n; ++r) {
        if (crossword->cells[r].size() != static_cast<size_t>(n)) __builtin_trap();
        for (int c = 0; c < n; ++c) {
            const auto& at = crossword->cells[r][c].thisPos;
            if (at.rowIndex != r || at.colIndex != c) __builtin_trap();
        }
    }
    for (const int boardRows : {0, 9, n}) (void)InGame::Engine::CheckCrossword(*crossword, boardRows);
    return 0;
}
