// A validated address in the JSON tree: "users/<uid>", "messages/<uid>/<id>".
//
// Segments are 1 to 128 of [A-Za-z0-9_-]; at most 32 segments and 512
// characters in all. That leaves no room for "..", empty segments, control
// bytes or anything a storage query could misread. The root has no segments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OnlineService {

inline constexpr std::size_t kMaxSegmentLength = 128;
inline constexpr std::size_t kMaxPathDepth = 32;
inline constexpr std::size_t kMaxPathLength = 512;

struct TreePath {
    std::vector<std::string> segments;
    std::string text; // segments joined by "/"; empty for the root

    bool IsRoot() const { return segments.empty(); }
    // "a", "a/b", ... up to and including this path; empty for the root.
    std::vector<std::string> SelfAndAncestors() const;
    TreePath Child(std::string_view segment) const;
};

bool IsValidSegment(std::string_view segment);

// Parses an already URL-decoded path such as "users/abc" (leading and
// trailing "/" allowed). On failure returns nothing and sets *reason.
std::optional<TreePath> ParseTreePath(std::string_view path, std::string* reason);

} // namespace OnlineService
