// libFuzzer target, differential: the server's one-pass JSON check against the
// JSON library it stores with. Both give the same verdict, except where the
// check refuses on purpose (a leading byte-order mark, nesting past the
// limit) and where the library stops early (it takes a NUL byte outside a
// string for the end of the text, so '{}' NUL 'junk' passes there); a
// document the check accepts, written out again, passes again.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json_check.h"

using OnlineService::CheckJson;
using OnlineService::JsonVerdict;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool library = nlohmann::json::accept(text);
    const auto unlimited = CheckJson(text, std::numeric_limits<int>::max());
    if (unlimited.verdict == JsonVerdict::TooDeep) __builtin_trap();
    if (text.find('\0') != std::string_view::npos) {
        // No JSON text holds a NUL byte: outside strings it is no white space, inside one it must be escaped.
        if (unlimited.verdict != JsonVerdict::NotJson) __builtin_trap();
        return 0;
    }
    if (text.starts_with("\xEF\xBB\xBF")) {
        // The library skips a mark the service refuses; behind it the two agree.
        if (unlimited.verdict != JsonVerdict::NotJson) __builtin_trap();
        const bool behind = CheckJson(text.substr(3), std::numeric_limits<int>::max()).verdict == JsonVerdict::Ok;
        if (behind != library) __builtin_trap();
        return 0;
    }
    if ((unlimited.verdict == JsonVerdict::Ok) != library) __builtin_trap();

    const auto limited = CheckJson(text);
    if (limited.verdict == JsonVerdict::Ok && unlimited.verdict != JsonVerdict::Ok) __builtin_trap();
    if (limited.verdict != JsonVerdict::Ok) return 0;
    const nlohmann::json document = nlohmann::json::parse(text);
    if (limited.isNull != document.is_null() || limited.isObject != document.is_object()) __builtin_trap();
    for (const int indent : {-1, 2}) {
        if (CheckJson(document.dump(indent)).verdict != JsonVerdict::Ok) __builtin_trap();
    }
    return 0;
}
