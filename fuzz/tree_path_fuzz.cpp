// libFuzzer target: any text as a tree path from a request.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tree_path.h"

using namespace OnlineService;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string reason;
    const auto path = ParseTreePath(text, &reason);
    if (!path) {
        if (reason.empty()) __builtin_trap();
        return 0;
    }
    // Only safe segments, within the limits, and the text is exactly them joined.
    if (path->segments.size() > kMaxPathDepth || path->text.size() > kMaxPathLength) __builtin_trap();
    std::string joined;
    for (const std::string& segment : path->segments) {
        if (!IsValidSegment(segment)) __builtin_trap();
        joined += (joined.empty() ? "" : "/") + segment;
    }
    if (joined != path->text) __builtin_trap();
    const auto again = ParseTreePath(path->text, nullptr);
    if (!again || again->segments != path->segments) __builtin_trap();
    const auto chain = path->SelfAndAncestors();
    if (chain.size() != path->segments.size() || (!chain.empty() && chain.back() != path->text)) __builtin_trap();
    if (!path->IsRoot() && path->Child("c").text != path->text + "/c") __builtin_trap();
    return 0;
}
