/*
 * Guards JSON parsing against deep nesting, writes compact text, and reads single members with a
 * fallback. ParseJson scans the raw text with JsonNestingDepth before the parser sees it. The
 * typed readers share ReadField, which looks the member up and leaves type and range checks to
 * detail::FieldFromJson, as the record serializer does.
 */
#include "platform/json.h"

#include <algorithm>

#include "platform/logger.h"

namespace Platform {
namespace {

// The result points into object, so it must not outlive it; a non-object gives null.
const OrderedJson* Member(const OrderedJson& object, std::string_view member) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(std::string(member));
    return it == object.end() ? nullptr : &*it;
}

template <typename T>
T ReadField(const OrderedJson& object, std::string_view member, const T& fallback) {
    const OrderedJson* json = Member(object, member);
    T value = fallback;
    // A number out of T's range counts as a wrong type: ReadInt on 3000000000 gives the fallback,
    // not a truncated value.
    if (json && detail::FieldFromJson(*json, value)) return value;
    return fallback;
}

} // namespace

int JsonNestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // Stops at limit + 1, which is enough for ParseJson's test: 128 levels pass, the 129th
            // is refused.
            if (deepest > limit) break;
        } else if (c == ']' || c == '}') --depth;
    }
    return deepest;
}

std::optional<OrderedJson> ParseJson(std::string_view text) {
    // Copying or walking a deeply nested value recurses, so hostile text could
    // overflow the stack long after the parse; refuse it up front.
    if (JsonNestingDepth(text, kMaxJsonDepth) > kMaxJsonDepth) {
        Debug::LogError(fmt::format("JSON nested deeper than {} levels refused", kMaxJsonDepth));
        return std::nullopt;
    }
    OrderedJson json = OrderedJson::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a syntax error comes back as a discarded value.
    if (json.is_discarded()) return std::nullopt;
    return std::optional<OrderedJson>(std::move(json));
}

std::string DumpCompact(const OrderedJson& value) {
    // An indent of -1 keeps everything on one line; the default error handler would throw on
    // invalid UTF-8.
    return value.dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
}

int ReadInt(const OrderedJson& object, std::string_view member, int fallback) {
    return ReadField(object, member, fallback);
}

long long ReadLong(const OrderedJson& object, std::string_view member, long long fallback) {
    return ReadField(object, member, fallback);
}

double ReadDouble(const OrderedJson& object, std::string_view member, double fallback) {
    return ReadField(object, member, fallback);
}

bool ReadBool(const OrderedJson& object, std::string_view member, bool fallback) {
    return ReadField(object, member, fallback);
}

std::string ReadString(const OrderedJson& object, std::string_view member, const std::string& fallback) {
    return ReadField(object, member, fallback);
}

} // namespace Platform
