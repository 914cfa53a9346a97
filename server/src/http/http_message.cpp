/*
 * Holds the lookups on a request, the header setter of an answer, and the percent-decoding and
 * reason phrases they need. Param searches the raw query and decodes each piece only after
 * splitting, so an escaped "&" or "=" stays part of its key or value.
 */
#include "http/http_message.h"

#include <algorithm>
#include <cctype>

namespace OnlineService {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The casts matter: std::tolower is undefined for negative values other than EOF, which a
    // plain char above 0x7F may be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::string_view HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (EqualsIgnoringCase(key, name)) {
            return value;
        }
    }
    return {};
}

// The first matching key wins. A key with a broken escape is passed over, a key without "=" gives
// an empty string, and a broken escape in the matching value gives nothing.
std::optional<std::string> HttpRequest::Param(std::string_view name) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        const std::size_t eq = pair.find('=');
        const auto key = PercentDecode(pair.substr(0, eq), true);
        if (key && *key == name) {
            return eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1), true);
        }
    }
    return std::nullopt;
}

void HttpResponse::SetHeader(std::string name, std::string value) {
    for (auto& [key, old] : headers) {
        if (EqualsIgnoringCase(key, name)) {
            // Only the value changes; the header keeps the place and spelling it was first given.
            old = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must be present: in "%4" the index 0 + 2 reaches the size 2, so it is
            // refused.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            // For "%2F" this is 2 * 16 + 15 = 47, the slash.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            // Only a literal "+" becomes a space; one written as "%2B" was decoded above and stays
            // a plus.
            out += plusIsSpace && c == '+' ? ' ' : c;
        }
    }
    return out;
}

std::string_view StatusText(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 417: return "Expectation Failed";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    }
    return "Unknown";
}

} // namespace OnlineService
