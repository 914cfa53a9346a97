// libFuzzer target: any text as a label's rich text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rich_text.h"
#include "quiet_log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietGameLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const auto spans = Platform::ParseRichText(source);
    // The spans hold the stripped text in order, none empty, no two alike in a row.
    std::string joined;
    for (size_t i = 0; i < spans.size(); ++i) {
        const Platform::RichSpan& span = spans[i];
        if (span.text.empty()) __builtin_trap();
        if (i > 0) {
            const Platform::RichSpan& before = spans[i - 1];
            if (before.color == span.color && before.size == span.size && before.bold == span.bold &&
                before.italic == span.italic) {
                __builtin_trap();
            }
        }
        joined += span.text;
    }
    if (joined != Platform::StripRichText(source)) __builtin_trap();
    return 0;
}
