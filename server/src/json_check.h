// Checks a request body before it is stored: well-formed JSON (which includes
// valid UTF-8 and paired surrogates), nested no deeper than a limit. Checking
// streams through the text; no document is built.
#pragma once

#include <string_view>

namespace OnlineService {

inline constexpr int kMaxJsonDepth = 64;

enum class JsonVerdict { Ok, NotJson, TooDeep };

struct JsonCheck {
    JsonVerdict verdict = JsonVerdict::NotJson;
    bool isNull = false;   // the whole text is the literal null
    bool isObject = false; // the top-level value is an object
};

JsonCheck CheckJson(std::string_view text, int maxDepth = kMaxJsonDepth);

} // namespace OnlineService
