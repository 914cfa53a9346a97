// Request bodies from the fixture corpus: good_*.json must pass, bad_*.json
// (broken UTF-8, broken syntax) must be refused. The checker must agree with
// the JSON library that later reads stored documents.
#include "json_check.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace OnlineService {
namespace {

// Binary mode hands the checker the exact bytes of the file, including broken UTF-8 and line ends.
// A file that cannot be opened reads as an empty text.
std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The prefix of the file name decides the expected verdict, so a new fixture needs no change here.
// Files with neither prefix are passed over.
TEST(JsonCheck, FixtureCorpus) {
    int good = 0;
    int bad = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SERVER_FIXTURES "/json")) {
        const std::string name = entry.path().filename().string();
        const JsonVerdict verdict = CheckJson(Read(entry.path())).verdict;
        if (name.starts_with("good_")) {
            EXPECT_EQ(verdict, JsonVerdict::Ok) << name;
            ++good;
        } else if (name.starts_with("bad_")) {
            EXPECT_EQ(verdict, JsonVerdict::NotJson) << name;
            ++bad;
        }
    }
    // Without these counts an empty directory or renamed fixtures would pass with nothing checked.
    EXPECT_GT(good, 0);
    EXPECT_GT(bad, 0);
}

// The two flags describe the top-level value alone: {"a":null} is an object but not null, and
// [null] is neither. Depth 64 is the last one accepted. The million open brackets are never
// closed, yet the verdict is TooDeep, because the limit is hit long before the text ends. Numbers
// are judged by their value and not by their exponent: 0.001e311 is 1e308 and fits a double, while
// 0.001e312 is 1e309 and does not.
TEST(JsonCheck, DepthLimitAndTopLevelKind) {
    const struct {
        std::string text;
        JsonVerdict verdict;
        bool isNull;
        bool isObject;
    } cases[] = {
        {std::string(64, '[') + std::string(64, ']'), JsonVerdict::Ok, false, false},
        {std::string(65, '[') + std::string(65, ']'), JsonVerdict::TooDeep, false, false},
        {std::string(1000000, '['), JsonVerdict::TooDeep, false, false},
        {" null ", JsonVerdict::Ok, true, false},
        {R"({"a":null})", JsonVerdict::Ok, false, true},
        {"[null]", JsonVerdict::Ok, false, false},
        {"", JsonVerdict::NotJson, false, false},
        {" \t\r\n", JsonVerdict::NotJson, false, false},
        {"\"\\ud83d\\ude00 \\u00e9 \\/ \\b\\f\\n\\r\\t\\\"\"", JsonVerdict::Ok, false, false},
        {"\"\\ud83d\"", JsonVerdict::NotJson, false, false},     // high surrogate alone
        {"\"\\ud83d\\u0041\"", JsonVerdict::NotJson, false, false}, // high surrogate, then no low one
        {"\"\\u12g4\"", JsonVerdict::NotJson, false, false},
        {"\"\\x\"", JsonVerdict::NotJson, false, false},
        {"\"\xf4\x8f\xbf\xbf\"", JsonVerdict::Ok, false, false},      // U+10FFFF
        {"\"\xf4\x90\x80\x80\"", JsonVerdict::NotJson, false, false}, // above U+10FFFF
        {"\"\xed\x9f\xbf\"", JsonVerdict::Ok, false, false},          // U+D7FF
        {"\"\x7f\"", JsonVerdict::Ok, false, false},
        {"-0", JsonVerdict::Ok, false, false},
        {"01", JsonVerdict::NotJson, false, false},
        {"1.", JsonVerdict::NotJson, false, false},
        {".5", JsonVerdict::NotJson, false, false},
        {"+1", JsonVerdict::NotJson, false, false},
        {"1e", JsonVerdict::NotJson, false, false},
        {"-", JsonVerdict::NotJson, false, false},
        {"1.7976931348623157e308", JsonVerdict::Ok, false, false},
        {"-1e309", JsonVerdict::NotJson, false, false},
        {"0.001e311", JsonVerdict::Ok, false, false},
        {"0.001e312", JsonVerdict::NotJson, false, false},
        {"0e99999999999", JsonVerdict::Ok, false, false},
        {"1" + std::string(308, '0'), JsonVerdict::Ok, false, false},
        {"1" + std::string(309, '0'), JsonVerdict::NotJson, false, false},
        {"[1,]", JsonVerdict::NotJson, false, false},
        {"{\"a\" 1}", JsonVerdict::NotJson, false, false},
        {"{\"a\":1,}", JsonVerdict::NotJson, false, false},
        {"{1:1}", JsonVerdict::NotJson, false, false},
        {"[1}", JsonVerdict::NotJson, false, false},
        {"truex", JsonVerdict::NotJson, false, false},
        {"nul", JsonVerdict::NotJson, false, false},
        {"{} {}", JsonVerdict::NotJson, false, false},
        {std::string("\"a\0b\"", 5), JsonVerdict::NotJson, false, false},
        {std::string(40, '[') + "1" + std::string(39, ']'), JsonVerdict::NotJson, false, false},
    };
    for (const auto& c : cases) {
        const JsonCheck check = CheckJson(c.text);
        // The text is cut to 20 bytes so that a failure does not print a million brackets.
        EXPECT_EQ(check.verdict, c.verdict) << c.text.substr(0, 20);
        // A refused text has no top-level value to describe, so the flags in those rows are
        // fillers and are not compared.
        if (check.verdict == JsonVerdict::Ok) {
            EXPECT_EQ(check.isNull, c.isNull) << c.text;
            EXPECT_EQ(check.isObject, c.isObject) << c.text;
        }
    }
}

// The reading the stored documents get: the library's parser, with the same
// depth limit counted on the way in.
JsonVerdict LibraryVerdict(std::string_view text) {
    // A SAX handler that builds no document. A callback that returns true lets the parser go on,
    // and false stops it, so the scalar callbacks have nothing to do but agree.
    struct Depth : nlohmann::json_sax<nlohmann::json> {
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override { return Open(); }
        bool key(string_t&) override { return true; }
        // The comma operator lowers the depth first and then returns true. Closing brackets must
        // be counted, or siblings such as [[],[]] would add up as if they were nested.
        bool end_object() override { return --depth, true; }
        bool start_array(std::size_t) override { return Open(); }
        bool end_array() override { return --depth, true; }
        // Returning false ends the parse with tooDeep still false, which is how a syntax error is
        // told apart from a depth stop.
        bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
        // Counts the new level, records whether it is past the limit, and returns the opposite to
        // stop the parse there. With a limit of 64, the 65th open bracket sets tooDeep. As nothing
        // is parsed after that, no later call can reset the flag.
        bool Open() { return tooDeep = ++depth > kMaxJsonDepth, !tooDeep; }
        int depth = 0;
        bool tooDeep = false;
    } sax;
    // The last argument asks for strict parsing: anything but white space after the first value is
    // an error, so "{} {}" is refused as a whole.
    if (nlohmann::json::sax_parse(text, &sax, nlohmann::json::input_format_t::json, true)) {
        return JsonVerdict::Ok;
    }
    // sax_parse returns false for both kinds of refusal, and the flag tells which came first. A
    // text that breaks before it gets too deep is NotJson, and one that gets too deep before it
    // breaks is TooDeep.
    return sax.tooDeep ? JsonVerdict::TooDeep : JsonVerdict::NotJson;
}

// Random damage to valid texts (bytes inserted, dropped, replaced with JSON
// punctuation, escapes, digits or bytes of multi-byte sequences) must get
// the library's verdict every time.
TEST(JsonCheck, AgreesWithTheLibraryOnDamagedTexts) {
    std::vector<std::string> seeds;
    // The seeds come from the valid fixtures, so a text starts out correct and just the edits
    // below can break it.
    for (const auto& entry : std::filesystem::directory_iterator(SERVER_FIXTURES "/json")) {
        if (entry.path().filename().string().starts_with("good_")) {
            seeds.push_back(Read(entry.path()));
        }
    }
    seeds.push_back(R"({"a":[1,-2.5e-3,{"b":"\u00e9\ud83d\ude00"}],"c":null,"d":true,"e":false,"f":0})");
    // This seed sits exactly on the depth limit, so a single inserted open bracket among the
    // others turns Ok into TooDeep.
    seeds.push_back(std::string(64, '[') + std::string(64, ']'));
    // The pieces with a doubled backslash are escape sequences spelled out as text, while those
    // like \x80 are single raw bytes. The first kind tests the surrogate rules, the second the
    // UTF-8 rules.
    const std::string pieces[] = {"{", "}", "[", "]", ",", ":", "\"", "\\", "\\u", "\\ud800", "\\udc00", "0", "1", "-",
                                  ".", "e", "E", "+", " ", "\n", "\t", "n", "t", "f", "\x01", "\x7f", "\x80", "\xbf", "\xc0",
                                  "\xc2", "\xe0", "\xed", "\xa0", "\xef", "\xf0", "\xf4", "\x90", "\xff", "e999", "9"};
    // The standard fixes the output of mt19937 for a given seed, so a failing round comes back on
    // the next run as long as the fixtures are the same and are listed in the same order.
    std::mt19937 random(20261222);
    int checked = 0;
    int agreedOk = 0;
    for (int round = 0; round < 60000; ++round) {
        std::string text = seeds[random() % std::size(seeds)];
        const int edits = 1 + static_cast<int>(random() % 3);
        // An erase can leave the text empty. The loop must end then, because size() - 1 below
        // would wrap around to a huge position.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            // The position may equal the size, so that an insert can append. Erase and replace
            // need an existing byte and are clamped: in a text of 5 bytes, position 5 appends on
            // insert but means byte 4 for the other two.
            const std::size_t at = random() % (text.size() + 1);
            const std::string& piece = pieces[random() % std::size(pieces)];
            switch (random() % 3) {
            case 0: text.insert(at, piece); break;
            case 1: text.erase(std::min(at, text.size() - 1), 1 + random() % 2); break;
            // One byte gives way to a piece of one or more bytes. This can cut a multi-byte
            // character or an escape in half.
            default: text.replace(std::min(at, text.size() - 1), 1, piece); break;
            }
        }
        if (text.starts_with("\xef\xbb\xbf")) {
            continue; // a byte order mark: the library skips it, the checker refuses it
        }
        const JsonVerdict expected = LibraryVerdict(text);
        // The full verdict is compared, not just accepted or refused. A text that is both too deep
        // and broken must therefore fail for the same reason in both parsers.
        ASSERT_EQ(CheckJson(text).verdict, expected) << text;
        ++checked;
        // The comparison adds 1 for an accepted text and 0 for a refused one.
        agreedOk += expected == JsonVerdict::Ok;
    }
    // Both kinds of answer were exercised, not only refusals.
    EXPECT_GT(agreedOk, checked / 20);
    // Each kind needs more than a twentieth of the checked texts, which is 3000 if none of the
    // 60000 rounds is skipped.
    EXPECT_GT(checked - agreedOk, checked / 20);
}

} // namespace
} // namespace OnlineService
