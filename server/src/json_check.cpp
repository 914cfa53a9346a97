/*
 * Decides whether a text is one well-formed JSON value within a nesting limit, without recursion.
 * CheckJson runs a Checker once; its Run loop alternates between reading a value and handling what
 * follows it, with a stack of open brackets in place of nested calls. The helpers share the cursor
 * p_, which only moves forward: on success they leave it just past what they read, and after a
 * failure it is not used again, since Run returns at once.
 */
#include "json_check.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <vector>

namespace OnlineService {

namespace {

// Bytes a string may hold as they are: printable ASCII but '"' and '\'.
constexpr std::array<bool, 256> kPlain = [] {
    // Control bytes stay false so that String refuses them, and bytes from 0x80 up stay false so
    // that it hands them to Utf8Sequence.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) {
        plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    }
    return plain;
}();

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The bracket that ends a level opened with open ('{' or '[').
constexpr unsigned char Closing(unsigned char open) { return open == '{' ? '}' : ']'; }

// One pass over the text following the JSON grammar (RFC 8259), with the
// UTF-8 rules of RFC 3629. Numbers are refused where they overflow a double,
// as the service's JSON library refuses them when it reads a stored document.
class Checker {
public:
    // Holds pointers into the text, not a copy, so the text must outlive the Checker.
    Checker(std::string_view text, int maxDepth)
        : p_(reinterpret_cast<const unsigned char*>(text.data())), end_(p_ + text.size()), maxDepth_(maxDepth) {}

    JsonVerdict Run() {
        std::vector<unsigned char> open; // '{' or '[' per level
        while (true) {
            // A value.
            SkipSpace();
            if (p_ == end_) {
                return JsonVerdict::NotJson;
            }
            const unsigned char c = *p_;
            if (c == '{' || c == '[') {
                // With a limit of 64 the 64th nested bracket is accepted and the 65th gives
                // TooDeep at once, whatever follows it. This also bounds the size of the stack.
                if (static_cast<int>(open.size()) >= maxDepth_) {
                    return JsonVerdict::TooDeep;
                }
                open.push_back(c);
                ++p_;
                SkipSpace();
                // An empty container is a finished value and goes on to the loop below. Otherwise
                // an object must continue with a key, and both kinds go round again for their
                // first value, so "[," fails in Scalar.
                if (p_ < end_ && *p_ == Closing(c)) {
                    ++p_;
                    open.pop_back();
                } else if (c == '{' && !Key()) {
                    return JsonVerdict::NotJson;
                } else {
                    continue;
                }
            } else if (!Scalar(c)) {
                return JsonVerdict::NotJson;
            }
            // After a value: the next member or element, or closing brackets.
            while (true) {
                SkipSpace();
                // With no bracket open the top-level value is done and only spacing may follow it:
                // "1 2" and "nullx" are refused here.
                if (open.empty()) {
                    return p_ == end_ ? JsonVerdict::Ok : JsonVerdict::NotJson;
                }
                if (p_ == end_) {
                    return JsonVerdict::NotJson;
                }
                const unsigned char inside = open.back();
                if (*p_ == ',') {
                    ++p_;
                    // Asking for a key right after the comma refuses {"a":1,}. In an array the
                    // next round refuses [1,], because ']' starts no value.
                    if (inside == '{' && !(SkipSpace(), Key())) {
                        return JsonVerdict::NotJson;
                    }
                    break;
                }
                if (*p_ != Closing(inside)) {
                    return JsonVerdict::NotJson;
                }
                // A closed container is itself a finished value, so the inner loop goes on with
                // the level around it.
                ++p_;
                open.pop_back();
            }
        }
    }

private:
    void SkipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
            ++p_;
        }
    }

    // A member's name and the colon after it.
    bool Key() {
        if (p_ == end_ || *p_ != '"' || !String()) {
            return false;
        }
        SkipSpace();
        if (p_ == end_ || *p_ != ':') {
            return false;
        }
        ++p_;
        return true;
    }

    bool Scalar(unsigned char c) {
        switch (c) {
        case '"': return String();
        case 't': return Word("true");
        case 'f': return Word("false");
        case 'n': return Word("null");
        default: return (c == '-' || IsDigit(c)) && Number();
        }
    }

    bool Word(std::string_view word) {
        // The length is tested first so that the comparison never reads past end_.
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(reinterpret_cast<const char*>(p_), word.size()) != word) {
            return false;
        }
        p_ += word.size();
        return true;
    }

    bool String() {
        ++p_; // the opening quote
        while (true) {
            // Takes runs of ordinary characters by table lookup; only a quote, a backslash, a
            // control byte or a non-ASCII byte leaves this loop.
            while (p_ < end_ && kPlain[*p_]) {
                ++p_;
            }
            if (p_ == end_) {
                return false;
            }
            const unsigned char c = *p_;
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c == '\\') {
                if (!Escape()) {
                    return false;
                }
            } else if (c < 0x20 || !Utf8Sequence()) {
                return false;
            }
        }
    }

    bool Escape() {
        ++p_;
        if (p_ == end_) {
            return false;
        }
        switch (*p_++) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't': return true;
        case 'u': break;
        default: return false;
        }
        const int unit = Hex4();
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false; // a low surrogate without its high one
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
                return false;
            }
            p_ += 2;
            const int low = Hex4();
            return low >= 0xDC00 && low <= 0xDFFF;
        }
        return unit >= 0;
    }

    // The four hex digits of a \u escape, or -1.
    int Hex4() {
        if (end_ - p_ < 4) {
            return -1;
        }
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = *p_++;
            // Setting bit 0x20 turns 'A' to 'F' into lower case, so 'C' and 'c' both give 12.
            const int digit = IsDigit(c) ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
            if (digit < 0) {
                return -1;
            }
            value = value * 16 + digit;
        }
        return value;
    }

    // A multi-byte sequence: no overlong forms, no surrogates, nothing above
    // U+10FFFF.
    bool Utf8Sequence() {
        const unsigned char lead = *p_;
        int more = 0;
        // Bounds for the second byte only; later bytes use 0x80 to 0xBF. After E0 a second byte
        // below A0 would be overlong, and after ED one above 9F would be a surrogate. After F0 one
        // below 90 would be overlong, and after F4 one above 8F would pass U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // The sequence takes more + 1 bytes, so having just `more` left already means it is cut
        // short.
        if (end_ - p_ <= more) {
            return false;
        }
        for (int i = 1; i <= more; ++i) {
            const unsigned char next = p_[i];
            if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
                return false;
            }
        }
        p_ += more + 1;
        return true;
    }

    bool Number() {
        const unsigned char* start = p_;
        if (*p_ == '-') {
            ++p_;
        }
        // Decimal exponent of the first significant digit, counted from the
        // point (1 for "5", 0 for "0.5", -1 for "0.05"); unset for zero.
        bool significant = false;
        long magnitude = 0;
        std::size_t digits = 0;
        // A leading zero ends the integer part. In "01" the 1 is left over, and Run refuses it as
        // text after the value.
        if (p_ < end_ && *p_ == '0') {
            ++p_;
            ++digits;
        } else if (p_ < end_ && IsDigit(*p_)) {
            significant = true;
            while (p_ < end_ && IsDigit(*p_)) {
                ++p_;
                ++digits;
                ++magnitude;
            }
        } else {
            return false;
        }
        bool fractional = false;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            fractional = true;
            if (p_ == end_ || !IsDigit(*p_)) {
                return false;
            }
            for (; p_ < end_ && IsDigit(*p_); ++p_, ++digits) {
                if (!significant) {
                    significant = *p_ != '0';
                    // Each zero between the point and the first nonzero digit lowers the
                    // magnitude: 0.005 ends at -2.
                    magnitude -= significant ? 0 : 1;
                }
            }
        }
        long exponent = 0;
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            fractional = true;
            bool negative = false;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) {
                negative = *p_++ == '-';
            }
            if (p_ == end_ || !IsDigit(*p_)) {
                return false;
            }
            for (; p_ < end_ && IsDigit(*p_); ++p_) {
                // Stops growing once it reaches 100000, so it stays below 1000000 and cannot
                // overflow however many digits follow.
                exponent = exponent < 100000 ? exponent * 10 + (*p_ - '0') : exponent;
            }
            exponent = negative ? -exponent : exponent;
        }
        // Only a value of at least 1 can overflow, and only past 308 digits.
        if (!significant || magnitude + exponent <= 0 || (!fractional && digits <= 308)) {
            // "1e-400" has 1 - 400 below zero and returns here. That matters because from_chars
            // reports values too small for a double as out of range too, and those are to be
            // accepted.
            return true;
        }
        // "1e400" has magnitude 1 and exponent 400, so it gets here and is refused as out of
        // range; "1e308" also gets here and passes.
        double value = 0;
        const auto [end, error] = std::from_chars(reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(p_), value);
        return error != std::errc::result_out_of_range && end == reinterpret_cast<const char*>(p_);
    }

    const unsigned char* p_;
    const unsigned char* const end_;
    const int maxDepth_;
};

} // namespace

JsonCheck CheckJson(std::string_view text, int maxDepth) {
    JsonCheck result;
    result.verdict = Checker(text, maxDepth).Run();
    if (result.verdict == JsonVerdict::Ok) {
        // Ok means a value was found, so `first` is a valid index. One character settles the type,
        // since null is the only value that starts with 'n'.
        const std::size_t first = text.find_first_not_of(" \n\r\t");
        result.isNull = text[first] == 'n';
        result.isObject = text[first] == '{';
    }
    return result;
}

} // namespace OnlineService
