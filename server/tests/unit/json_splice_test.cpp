// Edits inside stored JSON text: only the addressed bytes change.
#include "json_splice.h"

#include <gtest/gtest.h>

namespace OnlineService {
namespace {

using Segments = std::vector<std::string>;

// One edit and its exact result. The address lists object keys or array indexes from the outside
// in, with indexes written as text, so {"l", "1"} is the second element of l.
struct SpliceCase {
    const char* name;
    std::string text;
    Segments at;
    std::optional<std::string> value; // nothing: erase
    std::string expected;
};

// The odd spacing and numbers such as 1.10 and -0 in the inputs would be lost if the text were
// parsed and written again. Some rows fix less obvious rules. A scalar in the way, or an array
// without the index, is replaced by an object: setting l/5 in {"l":[1]} gives {"l":{"5":2}}. With
// duplicate keys, setting changes the last one and erasing removes them all.
TEST(JsonSplice, SetsAndErasesOnlyTheAddressedBytes) {
    const std::vector<SpliceCase> cases = {
        {"replace a member", R"({"a": 1.10, "b" :2})", {"b"}, "3", R"({"a": 1.10, "b" :3})"},
        {"new member at the end", R"({"a":-0 })", {"b"}, "[]", R"({"a":-0 ,"b":[]})"},
        {"new member of an empty object", "{ }", {"b"}, "1", R"({ "b":1})"},
        {"nested new members", R"({"a":{}})", {"a", "x", "y"}, "true", R"({"a":{"x":{"y":true}}})"},
        {"scalar in the way", R"({"a":5,"b":1})", {"a", "x"}, "1", R"({"a":{"x":1},"b":1})"},
        {"array element", R"({"l":[ 10 , 20 ]})", {"l", "1"}, "21", R"({"l":[ 10 , 21 ]})"},
        {"array without that index", R"({"l":[1]})", {"l", "5"}, "2", R"({"l":{"5":2}})"},
        {"last of duplicate keys", R"({"d":1,"d":2})", {"d"}, "3", R"({"d":1,"d":3})"},
        {"escaped key", R"({"\u0061":1})", {"a"}, "2", R"({"\u0061":2})"},
        {"strings with brackets", R"({"s":"}]\"{","t":1})", {"t"}, "2", R"({"s":"}]\"{","t":2})"},
        {"top-level scalar", "7", {"a"}, "1", R"({"a":1})"},
        {"erase the first", R"({"a":1, "b":2, "c":3})", {"a"}, std::nullopt, R"({"b":2, "c":3})"},
        {"erase the middle", R"({"a":1, "b":2, "c":3})", {"b"}, std::nullopt, R"({"a":1, "c":3})"},
        {"erase the last", R"({"a":1, "b":2 })", {"b"}, std::nullopt, R"({"a":1 })"},
        {"erase the only", R"({ "a":1 })", {"a"}, std::nullopt, "{  }"},
        {"erase all duplicates", R"({"d":1,"x":0,"d":2})", {"d"}, std::nullopt, R"({"x":0})"},
        {"erase an element", "[1,2,3]", {"1"}, std::nullopt, "[1,3]"},
        {"erase what is not there", R"({"a":1})", {"z", "y"}, std::nullopt, R"({"a":1})"},
    };
    for (const auto& c : cases) {
        const std::string out = c.value ? SetJsonValue(c.text, c.at, *c.value) : EraseJsonValue(c.text, c.at);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(JsonSplice, FindsValuesAsStored) {
    const std::string text = R"( {"n": 12345678901234567890123, "o": { "k" : [ 1, {"z":-0} ] } } )";
    // Cuts the found range out of the text, with end one past the last byte, so the checks compare
    // stored bytes and not parsed values. The 23-digit number fits no 64-bit integer and shows the
    // difference.
    const auto span = [&](Segments at) {
        const auto found = FindJsonValue(text, at);
        return found ? text.substr(found->begin, found->end - found->begin) : "(none)";
    };
    EXPECT_EQ(span({"n"}), "12345678901234567890123");
    EXPECT_EQ(span({"o", "k"}), "[ 1, {\"z\":-0} ]");
    EXPECT_EQ(span({"o", "k", "1", "z"}), "-0");
    // The array holds two elements, so index 2 is just past its end.
    EXPECT_EQ(span({"o", "k", "2"}), "(none)");
    EXPECT_EQ(span({"n", "x"}), "(none)");
}

TEST(JsonSplice, DamagedTextThrowsInsteadOfMisreading) {
    // The edit concerns b, but damage elsewhere must still throw, even a stray bracket after a
    // complete object.
    for (const std::string text : {"{\"a\":1,", "{\"a\" 1}", "{\"a\":\"open}", "[1,2", "{\"a\":1}}", ""}) {
        EXPECT_THROW(SetJsonValue(text, {"b"}, "1"), JsonTextError) << text;
    }
    // Nesting alone is no damage here: 100000 levels, far more than CheckJson accepts, must be
    // passed over to add b behind them.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_NO_THROW(SetJsonValue("{\"a\":" + deep + "}", {"b"}, "1"));
}

} // namespace
} // namespace OnlineService
