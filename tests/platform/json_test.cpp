/*
 * Exercises JSON text handling from raw parsing up to whole records. The first tests cover what
 * counts as JSON, how deep it may nest, and how typed reads fall back to a default. The later ones
 * turn Record, with its nested Reward list, into text and back. Each record type lists its members
 * in RecordFields, which pairs a JSON name with a member pointer, and the serializer works from
 * that list.
 */
#include "platform/json.h"

#include <gtest/gtest.h>

namespace {

using Platform::OrderedJson;

// Element type for a list inside a record. The zero defaults matter: reading {"amount":9} has to
// leave type at 0.
struct Reward {
    int type = 0;
    int amount = 0;
    static constexpr auto RecordFields() {
        return std::make_tuple(Platform::Field("type", &Reward::type), Platform::Field("amount", &Reward::amount));
    }
};

struct Record {
    int purchased_cnt = 0;
    // Not zero on purpose of the absent-member test: a kept initial value of 3 can be told apart
    // from a member that was reset to 0.
    int hint = 3;
    long long stamp = 0;
    std::string c_v;
    bool seen = false;
    double ratio = 0;
    std::vector<Reward> rewards;
    std::vector<std::string> tags;
    // The tuple's order is the order of members in the written text, so moving an entry here
    // changes the string that the declaration-order test expects.
    static constexpr auto RecordFields() {
        using Platform::Field;
        return std::make_tuple(Field("purchased_cnt", &Record::purchased_cnt), Field("hint", &Record::hint),
                               Field("stamp", &Record::stamp), Field("c_v", &Record::c_v), Field("seen", &Record::seen),
                               Field("ratio", &Record::ratio), Field("rewards", &Record::rewards),
                               Field("tags", &Record::tags));
    }
};

TEST(JsonTest, ParseGivesNothingForTextThatIsNotJson) {
    // The list covers empty text, unclosed brackets, a missing value, a cut-off literal and
    // single-quoted keys. "1 2" begins with a valid value, but the whole text must be one value,
    // so the rest makes it fail.
    for (const char* text : {"", "{", "{\"a\":}", "nul", "[1,2", "{'a':1}", "1 2"})
        EXPECT_FALSE(Platform::ParseJson(text).has_value()) << text;
    const auto parsed = Platform::ParseJson(R"({"b":1,"a":[true,"x"]})");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ((*parsed)["a"][1], "x");
    EXPECT_EQ(Platform::DumpCompact(*parsed), R"({"b":1,"a":[true,"x"]})"); // member order kept
}

TEST(JsonTest, ParseRefusesDeepNestingButNotBracketsInStrings) {
    // Gives depth opening brackets followed by as many closing ones, so nested(2) is [[]].
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The limit is inclusive: exactly kMaxJsonDepth levels parse, one more is refused.
    EXPECT_TRUE(Platform::ParseJson(nested(Platform::kMaxJsonDepth)).has_value());
    EXPECT_FALSE(Platform::ParseJson(nested(Platform::kMaxJsonDepth + 1)).has_value());
    // Deep enough to overflow the stack when the value is copied.
    EXPECT_FALSE(Platform::ParseJson("{\"a\":" + nested(100000) + ",\"cash\":5}").has_value());
    // The text is one string holding 1000 brackets and an escaped quote. Brackets inside a string
    // add no depth, and the escaped quote must not be taken for the end of the string. Its value
    // has 1000 + 1 = 1001 characters.
    const auto quoted = Platform::ParseJson("[\"" + std::string(1000, '[') + "\\\"\"]");
    ASSERT_TRUE(quoted.has_value());
    EXPECT_EQ((*quoted)[0].get<std::string>().size(), 1001u);
}

TEST(JsonTest, DumpCompactKeepsUtf8AndReplacesInvalidBytes) {
    // The literal is split after \xff because a hex escape swallows every hex digit that follows,
    // and b is one.
    OrderedJson value = {{"text", "한국어"}, {"bad", std::string("a\xff" "b")}};
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character, which stands in for the
    // single invalid byte.
    EXPECT_EQ(Platform::DumpCompact(value), "{\"text\":\"한국어\",\"bad\":\"a\xEF\xBF\xBD" "b\"}");
}

TEST(JsonTest, TypedReadsFallBackOnMissingMembersAndWrongTypes) {
    const OrderedJson object = *Platform::ParseJson(
        R"({"i":7,"big":5000000000,"neg":-2,"d":1.5,"b":true,"s":"text","n":null,"si":"12"})");
    EXPECT_EQ(Platform::ReadInt(object, "i"), 7);
    EXPECT_EQ(Platform::ReadInt(object, "neg"), -2);
    EXPECT_EQ(Platform::ReadInt(object, "big", -1), -1); // out of int range
    EXPECT_EQ(Platform::ReadLong(object, "big"), 5000000000LL);
    EXPECT_EQ(Platform::ReadInt(object, "si", -1), -1);  // a text is not a number
    EXPECT_EQ(Platform::ReadInt(object, "d", -1), -1);
    EXPECT_EQ(Platform::ReadInt(object, "missing", 4), 4);
    EXPECT_DOUBLE_EQ(Platform::ReadDouble(object, "d"), 1.5);
    // An integer widens to a double, while 1.5 above is not cut down to an int and gives the
    // default.
    EXPECT_DOUBLE_EQ(Platform::ReadDouble(object, "i"), 7.0);
    EXPECT_TRUE(Platform::ReadBool(object, "b"));
    EXPECT_TRUE(Platform::ReadBool(object, "i", true));
    EXPECT_EQ(Platform::ReadString(object, "s"), "text");
    // A null member counts as a wrong type, so the fallback is returned just as for a missing one.
    EXPECT_EQ(Platform::ReadString(object, "n", "none"), "none");
    EXPECT_EQ(Platform::ReadInt(OrderedJson::array({1, 2}), "i", 9), 9); // not an object
}

TEST(RecordSerializerTest, WritesFieldsInDeclarationOrderAsOneCompactObject) {
    Record record;
    record.purchased_cnt = 2;
    record.hint = 5;
    record.stamp = 1234567890123LL;
    record.c_v = "1.0.3";
    record.seen = true;
    record.ratio = 0.25;
    record.rewards = {{1, 100}, {2, 3}};
    record.tags = {"a", "b"};
    EXPECT_EQ(Platform::ToRecordText(record),
              R"({"purchased_cnt":2,"hint":5,"stamp":1234567890123,"c_v":"1.0.3","seen":true,"ratio":0.25,)"
              R"("rewards":[{"type":1,"amount":100},{"type":2,"amount":3}],"tags":["a","b"]})");

    const std::optional<Record> back = Platform::FromRecordText<Record>(Platform::ToRecordText(record));
    ASSERT_TRUE(back.has_value());
    // Record has no operator==, so the round trip is compared through its text, which covers each
    // listed member.
    EXPECT_EQ(Platform::ToRecordText(*back), Platform::ToRecordText(record));
}

TEST(RecordSerializerTest, AbsentOrMistypedMembersKeepTheirInitialValues) {
    // "extra" has no entry in RecordFields and is ignored; it does not make the read fail.
    const std::optional<Record> record =
        Platform::FromRecordText<Record>(R"({"c_v":"2.0","purchased_cnt":"7","rewards":[{"amount":9}],"extra":1})");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->c_v, "2.0");
    EXPECT_EQ(record->purchased_cnt, 0); // a text is not an integer
    EXPECT_EQ(record->hint, 3);          // absent: the initial value
    ASSERT_EQ(record->rewards.size(), 1u);
    EXPECT_EQ(record->rewards[0].type, 0);
    EXPECT_EQ(record->rewards[0].amount, 9);

    // null, [1] and "text" are valid JSON, but only an object can become a record.
    for (const char* text : {"", "null", "[1]", "\"text\"", "{broken"})
        EXPECT_FALSE(Platform::FromRecordText<Record>(text).has_value()) << text;
}

TEST(RecordSerializerTest, AnArrayOfRecordsTravelsAsTheSingleMemberOfAWrapper) {
    struct Wrapper {
        std::vector<Reward> array;
        static constexpr auto RecordFields() { return std::make_tuple(Platform::Field("array", &Wrapper::array)); }
    };
    Wrapper wrapper{{{1, 10}, {2, 20}}};
    const std::string text = Platform::ToRecordText(wrapper);
    // The prefix {"array": is 9 characters long, and taking size - 10 characters also drops the
    // closing brace, which leaves the bare array.
    EXPECT_EQ(text.substr(9, text.size() - 10), R"([{"type":1,"amount":10},{"type":2,"amount":20}])");
    EXPECT_EQ(Platform::ToRecordText(Wrapper{}), R"({"array":[]})");
    const auto back = Platform::FromRecordText<Wrapper>(R"({"array":[{"type":3,"amount":4}]})");
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->array.size(), 1u);
    EXPECT_EQ(back->array[0].type, 3);
}

} // namespace
