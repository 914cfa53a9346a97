/*
 * Checks and takes apart addresses in the JSON tree. ParseTreePath strips the outer slashes,
 * passes each segment through IsValidSegment and fills `segments` and `text` together.
 * SelfAndAncestors and Child rely on those two fields agreeing and check nothing again.
 */
#include "tree_path.h"

namespace OnlineService {

bool IsValidSegment(std::string_view segment) {
    if (segment.empty() || segment.size() > kMaxSegmentLength) {
        return false;
    }
    for (const char c : segment) {
        // The ranges are spelled out in ASCII, so the locale has no say and every byte of a
        // non-ASCII UTF-8 character is refused.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> TreePath::SelfAndAncestors() const {
    std::vector<std::string> out;
    std::string prefix;
    for (const auto& segment : segments) {
        if (!prefix.empty()) {
            prefix += '/';
        }
        prefix += segment;
        out.push_back(prefix);
    }
    return out;
}

// The caller must pass a valid segment; neither it nor the new depth and length are checked here.
TreePath TreePath::Child(std::string_view segment) const {
    TreePath child = *this;
    child.segments.emplace_back(segment);
    child.text = text.empty() ? std::string(segment) : text + "/" + std::string(segment);
    return child;
}

std::optional<TreePath> ParseTreePath(std::string_view path, std::string* reason) {
    auto fail = [&](const char* why) -> std::optional<TreePath> {
        if (reason) {
            *reason = why;
        }
        return std::nullopt;
    };
    // Measured before the slashes are stripped, so they count towards the limit.
    if (path.size() > kMaxPathLength) {
        return fail("path too long");
    }
    if (path.starts_with('/')) {
        path.remove_prefix(1);
    }
    TreePath parsed;
    if (path.empty()) {
        return parsed;
    }
    // One slash goes from each end: "/a/b/" becomes "a/b", while "//" still reaches the loop with
    // an empty segment and is refused.
    if (path.ends_with('/')) {
        path.remove_suffix(1);
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string_view segment = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (segment.empty()) {
            return fail("empty path segment");
        }
        // IsValidSegment would refuse these too; testing them first gives the clearer reason.
        if (segment == "." || segment == "..") {
            return fail("relative path segment");
        }
        if (!IsValidSegment(segment)) {
            return fail("path segment with characters other than A-Z a-z 0-9 _ - or too long");
        }
        parsed.segments.emplace_back(segment);
        // Tested after the append, so 32 segments pass and the 33rd fails.
        if (parsed.segments.size() > kMaxPathDepth) {
            return fail("path too deep");
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    parsed.text = std::string(path);
    return parsed;
}

} // namespace OnlineService
