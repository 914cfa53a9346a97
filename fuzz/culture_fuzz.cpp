// libFuzzer target: stored time texts as the profile reads them, under the
// cultures whose formats differ most. The first byte picks the culture.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/culture.h"
#include "quiet_log.h"

namespace {

constexpr const char* kCultures[] = {"en-US", "ko-KR", "th-TH", "ja-JP", "de-DE", "ar-EG", "zh-Hant-TW", "fa-IR"};

bool Valid(const Platform::DateTime& t) {
    return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 &&
           t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60 &&
           t.millisecond >= 0 && t.millisecond < 1000;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietGameLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static std::string current;
    const std::string culture = kCultures[data[0] % std::size(kCultures)];
    if (culture != current) {
        Platform::Culture::SetCurrent(culture);
        current = culture;
    }
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto parsed = Platform::Culture::ParseGeneral(text);
    if (!parsed) return 0;
    if (!Valid(*parsed)) __builtin_trap();
    // What the profile writes back must read as the same second.
    Platform::DateTime whole = *parsed;
    whole.millisecond = 0;
    const auto again = Platform::Culture::ParseGeneral(Platform::Culture::FormatGeneral(whole));
    if (!again || !(*again == whole)) __builtin_trap();
    return 0;
}
