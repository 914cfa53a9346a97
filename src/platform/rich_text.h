// The rich-text tags of labels: <color=#rrggbb> (or #rgb, #rrggbbaa, a plain
// colour name) ... </color>, <size=N> ... </size>, <b> ... </b>, <i> ... </i>.
// Tags match in any letter case and nest; a closing tag closes the innermost
// open tag of its kind. Anything that is not a well-formed known tag (an
// unknown tag, a bad value, a close without an open) is kept as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"

namespace Platform {

struct RichSpan {
    std::string text;
    std::optional<Color> color;  // none: the label's colour
    std::optional<float> size;   // none: the label's size
    bool bold = false;
    bool italic = false;

    bool operator==(const RichSpan&) const = default;
};

// Adjacent runs with the same style are merged; empty runs are dropped.
std::vector<RichSpan> ParseRichText(std::string_view source);
// The text with the tags removed.
std::string StripRichText(std::string_view source);

} // namespace Platform
