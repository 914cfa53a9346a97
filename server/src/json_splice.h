// Reads and edits inside a stored JSON text by byte ranges, so that what is
// not read or written stays exactly as stored: numbers beyond a double's
// precision, -0, spacing, duplicate keys. Segments address object members
// by key and array elements by index, as in the tree's paths.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace OnlineService {

// The text is not JSON after all (a damaged stored document).
class JsonTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Where the value at `segments` is in `text`; nothing when there is none.
// Of duplicate keys the last counts, as for a reader of the document.
std::optional<TextSpan> FindJsonValue(std::string_view text, const std::vector<std::string>& segments);

// `text` with the value at `segments` set to `value` (JSON text). Missing
// members are added as nested objects at the end of the nearest object; a
// value that stands in the way (not an object, or an array without that
// index) becomes an object.
std::string SetJsonValue(std::string_view text, const std::vector<std::string>& segments, std::string_view value);

// `text` without the value at `segments` (every member of that key);
// unchanged when there is none.
std::string EraseJsonValue(std::string_view text, const std::vector<std::string>& segments);

} // namespace OnlineService
