// The advert service's answer to GET ads/<kind>: one creative as JSON,
// {"id" (a campaign number above 0), "kind", "title", "text", "link",
// "picture" (http or https addresses), "seconds" (rewarded, 1 to 60)}.
#pragma once

#include <optional>
#include <string>

#include "platform/ad_creative.h"

namespace Platform {

struct AdAnswer {
    std::optional<AdCreative> creative; // without its picture, which is fetched after
    std::string fault;                  // why it is none
};

// The creative of an answer for the kind asked, or why the answer is refused.
AdAnswer ParseAdAnswer(const std::string& body, AdKind kind);

} // namespace Platform
