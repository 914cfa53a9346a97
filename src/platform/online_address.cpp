/*
 * Checks addresses and path segments by plain text rules, without resolving or decoding anything.
 * IsSafePath applies the segment rule to each part, and IsAllowedServiceUrl strips scheme, path
 * and port before it looks at the host.
 */
#include "platform/online_address.h"

#include <cctype>
#include <string>

namespace Platform {

bool IsSafePathSegment(std::string_view segment) {
    if (segment.empty() || segment.size() > 128) return false;
    for (const char c : segment) {
        const auto u = static_cast<unsigned char>(c);
        // Dots and percent signs are refused too, so ".." or an encoded slash cannot pass.
        if (!std::isalnum(u) && c != '_' && c != '-') return false;
    }
    return true;
}

bool IsSafePath(std::string_view path) {
    if (path.empty()) return false;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        const std::string_view segment = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        // A leading, doubled or trailing slash yields an empty segment and fails here: "a/" ends
        // with one.
        if (!IsSafePathSegment(segment)) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

namespace {

bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "[::1]") return true;
    if (host.substr(0, 4) != "127.") return false;
    int dots = 0;
    for (const char c : host) {
        if (c == '.') {
            ++dots;
        } else if (!std::isdigit(static_cast<unsigned char>(c))) {
            // Refuses names that merely begin like a loopback address, such as
            // "127.0.0.1.example".
            return false;
        }
    }
    return dots == 3;
}

} // namespace

bool IsAllowedServiceUrl(std::string_view url) {
    bool secure = false;
    if (url.substr(0, 8) == "https://") {
        secure = true;
        url.remove_prefix(8);
    } else if (url.substr(0, 7) == "http://") {
        url.remove_prefix(7);
    } else {
        return false;
    }
    // Refusing "@" matters because text before it would be user info, and the real host would come
    // after.
    if (url.find_first_of("?#@ \t\r\n\\") != std::string_view::npos) return false;
    std::string_view authority = url.substr(0, url.find('/'));
    // The port, when there is one, is digits after the host.
    const size_t colon = authority.rfind(':');
    // A "]" after the last colon means the colon belongs to the IPv6 host: "[::1]" has no port,
    // "[::1]:8080" has port 8080.
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5) return false;
        for (const char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        }
        authority = authority.substr(0, colon);
    }
    if (authority.empty()) return false;
    return secure || IsLoopbackHost(authority);
}

bool IsWebAddress(std::string_view url, size_t maxLength) {
    if (url.size() > maxLength || !(url.starts_with("https://") || url.starts_with("http://"))) return false;
    for (const char c : url) {
        // Unsigned, so that bytes from 0x80 up are not negative and taken for control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    return true;
}

} // namespace Platform
