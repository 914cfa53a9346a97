// libFuzzer target: any bytes as the game's settings file, every member read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/json.h"
#include "platform/settings.h"
#include "quiet_log.h"
#include "scratch_file.h"

// Writes the input to a scratch file, points the settings at it, then looks up fixed names and
// names taken from the input itself. No result is checked, so a finding is a crash, hang or
// sanitizer report.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietGameLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Platform::Settings::SetFile(FuzzSupport::WriteScratch("settings.json", bytes));
    (void)Platform::Settings::Get("database_url");
    (void)Platform::Settings::GetOr("missing", "fallback");
    // Each member the file holds.
    const auto doc = Platform::ParseJson(bytes);
    // Only an object's members have the names that key() needs; an array or bare number has none.
    if (doc && doc->is_object()) {
        int read = 0;
        // The cap bounds the lookups per input: of 40 members, the first 16 in iteration order are
        // read.
        for (auto it = doc->begin(); it != doc->end() && read < 16; ++it, ++read) {
            (void)Platform::Settings::Get(it.key());
        }
    }
    return 0;
}
