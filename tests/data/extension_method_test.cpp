/*
 * Pins down how text and JSON turn into typed values: presence checks, number readers, binding of
 * objects to row structs, the nesting limit and enum names. The number readers answer 0 for text
 * they refuse instead of reporting an error, and DecodeTo shows the same results when it fills
 * columns. SampleRow provides one bound column of each kind for that, plus one field left out of
 * its table. Tests that change the culture or record log lines do so for themselves, since there
 * is no fixture here.
 */
#include "data/extension_method.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "data/enumeration.h"
#include "data/field_table.h"
#include "data/keyed_settings.h"
#include "data/static_data.h"
#include "platform/culture.h"
#include "platform/test_support.h"

namespace {

using VornUtil::ExtensionMethod;

// The text must be valid JSON, because value() is called without checking that there is a result.
Platform::OrderedJson Json(const char* text) { return Platform::ParseJson(text).value(); }

TEST(ExtensionMethodTest, PresenceTreatsNullEmptyAndTheWordNullAsAbsent) {
    const std::string null = "null";
    const std::string nullUpper = "NULL";
    const std::string blank = " ";
    // The cast makes this a null string pointer; plain text is accepted too, as the literals below
    // show.
    EXPECT_TRUE(ExtensionMethod::IsNullOrEmpty(static_cast<const std::string*>(nullptr)));
    EXPECT_TRUE(ExtensionMethod::IsNullOrEmpty(&null));
    EXPECT_TRUE(ExtensionMethod::IsNullOrEmpty(""));
    EXPECT_FALSE(ExtensionMethod::IsNullOrEmpty(&nullUpper));  // only the lower-case word
    // A single space counts as content, so nothing is trimmed before the check.
    EXPECT_FALSE(ExtensionMethod::IsNullOrEmpty(&blank));
    EXPECT_FALSE(ExtensionMethod::IsNullOrEmpty("nul"));
}

struct IntegerCase {
    const char* text;
    int asInt;
    // Differs from asInt where the number fits 64 bits but not 32.
    long long asLong;
};

// Outer spaces and one sign are accepted, but the rest must be digits to the end: "12abc" gives 0,
// not 12. Each reader applies its own range: 2147483648 is one more than the largest int, so the
// int reading is 0, not a wrapped negative number, while the long reading is exact.
TEST(ExtensionMethodTest, IntegerReadersGiveZeroForAnythingThatIsNotAnInteger) {
    const IntegerCase cases[] = {
        {"42", 42, 42},
        {"  -17 ", -17, -17},
        {"+8", 8, 8},
        {"2147483647", 2147483647, 2147483647LL},
        {"-2147483648", std::numeric_limits<int>::min(), -2147483648LL},
        {"2147483648", 0, 2147483648LL},  // out of 32-bit range
        {"9223372036854775807", 0, std::numeric_limits<long long>::max()},
        {"9223372036854775808", 0, 0},
        {"3.0", 0, 0},
        {"1e3", 0, 0},
        {"1,000", 0, 0},
        {"0x10", 0, 0},
        {"12abc", 0, 0},
        {"+-3", 0, 0},
        {"+", 0, 0},
        {"", 0, 0},
        {"null", 0, 0},
        {"٣", 0, 0},  // Arabic-Indic digit
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtensionMethod::IntValue(c.text), c.asInt) << '"' << c.text << '"';
        EXPECT_EQ(ExtensionMethod::LongValue(c.text), c.asLong) << '"' << c.text << '"';
    }
}

struct DecimalCase {
    const char* text;
    double value;
};

// The whole text has to be a number: "1.2.3" gives 0, not 1.2. A value too large for a double,
// such as 1e400, gives 0 and not infinity, and the words inf and nan and the hexadecimal form are
// refused as well.
TEST(ExtensionMethodTest, DecimalReadersUseAPointWhateverTheCulture) {
    const DecimalCase cases[] = {
        {"0.25", 0.25}, {"-1.5", -1.5}, {" .5", 0.5}, {"3", 3},     {"1e2", 100},  {"+2.5", 2.5},
        {"0,25", 0},    {"1.2.3", 0},   {"inf", 0},   {"nan", 0},   {"-", 0},      {"", 0},
        {"1e400", 0},   {"abc", 0},     {"5.", 5},    {"0x1p3", 0},
    };
    // German and French write a decimal comma, so a reader that followed the culture would take
    // "0,25" for 0.25 and refuse "0.25".
    for (const char* culture : {"en-US", "de-DE", "fr-FR"}) {
        Platform::Culture::SetCurrent(culture);
        for (const auto& c : cases) {
            EXPECT_DOUBLE_EQ(ExtensionMethod::DoubleValue(c.text), c.value) << culture << " \"" << c.text << '"';
            EXPECT_FLOAT_EQ(ExtensionMethod::FloatValue(c.text), static_cast<float>(c.value)) << c.text;
        }
    }
    // The culture is shared by the whole process and no fixture restores it here.
    Platform::Culture::SetCurrent("en-US");
    // The largest float is about 3.4e38, so 1e39 is refused here while the double reader below
    // accepts it.
    EXPECT_EQ(ExtensionMethod::FloatValue("1e39"), 0.0f);  // beyond float range
    EXPECT_DOUBLE_EQ(ExtensionMethod::DoubleValue("1e39"), 1e39);
}

// One column of every kind the binding knows.
enum class Colour { NONE, RED, GREEN, BLUE };
// Position is value: the name at index 2 belongs to GREEN, so this order must follow the enum.
constexpr std::array<std::string_view, 4> kColourNames{"NONE", "RED", "GREEN", "BLUE"};
// The argument serves to pick the overload for this enum; its value is not used. The returned span
// points into kColourNames, which lives as long as the program.
constexpr std::span<const std::string_view> MemberNames(Colour) { return kColourNames; }

// The starting values of count, ratio and label differ from what an absent column decodes to (-1
// against 0, "initial" against empty text), so an untouched column can be told from one that was
// written.
struct SampleRow : Statics::StaticData {
    bool flag = false;
    int count = -1;
    Colour colour = Colour::NONE;
    float ratio = -1;
    std::string label = "initial";
    double unbound = 9;  // a kind the binding does not know keeps its value

    static constexpr std::string_view kName = "SampleRow";
    static const VornUtil::FieldTable<SampleRow>& Fields() {
        // Built on the first call and shared afterwards. The field unbound is not listed, so
        // decoding leaves it at 9.
        static const VornUtil::FieldTable<SampleRow> table = Statics::RowFields<SampleRow>({
            {"flag", &SampleRow::flag},
            {"count", &SampleRow::count},
            {"colour", &SampleRow::colour},
            {"ratio", &SampleRow::ratio},
            {"label", &SampleRow::label},
        });
        return table;
    }
};

struct BindingCase {
    const char* row;
    bool flag;
    int count;
    Colour colour;
    float ratio;
    const char* label;
};

// A flag goes by its text: the number 0 arrives as "0", which is neither empty nor a spelling of
// false, and so reads as true. A colour is tried as an exact name first and as an integer next:
// "3" becomes BLUE, while "green" and "PURPLE" are neither and end as 0, which is NONE.
TEST(DecodeToTest, EveryColumnKindReadsAsTheBindingTableSays) {
    const BindingCase cases[] = {
        // absent members read as empty text, 0 and false
        {R"({})", false, 0, Colour::NONE, 0, ""},
        // JSON numbers and booleans bind through their tokens
        {R"({"flag":true,"count":7,"colour":2,"ratio":0.5,"label":12})", true, 7, Colour::GREEN, 0.5f, "12"},
        // the same values given as strings
        {R"({"flag":"TRUE","count":"7","colour":"GREEN","ratio":"0.5","label":"x"})", true, 7, Colour::GREEN, 0.5f,
         "x"},
        {R"({"flag":"False","count":"seven","colour":"green","ratio":"half"})", false, 0, Colour::NONE, 0, ""},
        // any other non-empty text is true; an unknown member name falls back to the integer reading
        {R"({"flag":"no","colour":"3"})", true, 0, Colour::BLUE, 0, ""},
        {R"({"flag":0,"colour":"PURPLE"})", true, 0, Colour::NONE, 0, ""},
        {R"({"flag":"","colour":""})", false, 0, Colour::NONE, 0, ""},
        // a number outside the members is kept as that number
        {R"({"colour":9})", false, 0, static_cast<Colour>(9), 0, ""},
        // null, arrays and objects carry no text
        {R"({"flag":null,"count":[1],"label":{"a":1}})", false, 0, Colour::NONE, 0, ""},
        // decimal tokens are not integers
        {R"({"count":3.0,"ratio":2})", false, 0, Colour::NONE, 2, ""},
        {R"({"count":2147483648})", false, 0, Colour::NONE, 0, ""},
    };
    for (const auto& c : cases) {
        // A new row for each case, so a value left by the previous one cannot pass for a decoded
        // one.
        SampleRow row;
        const auto object = Json(c.row);
        ASSERT_TRUE(ExtensionMethod::DecodeTo(&object, row)) << c.row;
        EXPECT_EQ(row.flag, c.flag) << c.row;
        EXPECT_EQ(row.count, c.count) << c.row;
        EXPECT_EQ(row.colour, c.colour) << c.row;
        EXPECT_FLOAT_EQ(row.ratio, c.ratio) << c.row;
        EXPECT_EQ(row.label, c.label) << c.row;
        EXPECT_EQ(row.unbound, 9) << c.row;
    }
}

TEST(DecodeToTest, BindsTheInheritedColumns) {
    Statics::Systems row;
    // All three values are strings, so an integer and an enum are read from text here as well.
    const auto object = Json(R"({"id":"5","key":"AD_REWARD","value":"30"})");
    ASSERT_TRUE(ExtensionMethod::DecodeTo(&object, row));
    EXPECT_EQ(row.id, 5);
    EXPECT_EQ(row.key, Statics::Systems::ID::AD_REWARD);
    EXPECT_EQ(row.value, "30");
}

TEST(DecodeToTest, NoObjectBindsNothingAndLogs) {
    PlatformTest::LogRecorder log;
    SampleRow row;
    EXPECT_FALSE(ExtensionMethod::DecodeTo<SampleRow>(nullptr, row));
    const auto array = Json("[1]");
    EXPECT_FALSE(ExtensionMethod::DecodeTo(&array, row));
    // A refused value leaves the row as it was, whereas an empty object would have set count to 0
    // and label to empty text.
    EXPECT_EQ(row.count, -1);
    EXPECT_EQ(row.label, "initial");
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].message, "Not JsonClass!!!");
}

TEST(ParseDocumentTest, RejectsOnlyNestingDeeperThanTheLimit) {
    PlatformTest::LogRecorder log;
    // Gives properly closed arrays, for example "[[[]]]" for 3, so that depth alone decides the
    // outcome.
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(ExtensionMethod::ParseDocument(nested(ExtensionMethod::kMaxJsonDepth)).has_value());
    EXPECT_FALSE(ExtensionMethod::ParseDocument(nested(ExtensionMethod::kMaxJsonDepth + 1)).has_value());
    // At such a depth a recursive parser without a limit could run out of stack, so the text has
    // to be refused before it is parsed that way.
    EXPECT_FALSE(ExtensionMethod::ParseDocument(nested(200000)).has_value());
    // brackets inside strings, escaped quotes included, are text
    const std::string inString = "[\"\\\"" + std::string(500, '[') + "\"]";
    // The document is one array holding one string. A depth count that took the escaped quote for
    // the end of the string would see the 500 brackets after it as nesting.
    const auto parsed = ExtensionMethod::ParseDocument(inString);
    ASSERT_TRUE(parsed.has_value()) << inString;
    // One unescaped quote plus 500 brackets.
    EXPECT_EQ((*parsed)[0].get<std::string>().size(), 501u);
    EXPECT_FALSE(ExtensionMethod::ParseDocument("{not json").has_value());
    // Three texts were refused but two errors are logged, so a refusal does not always leave a
    // line.
    EXPECT_EQ(log.Count(Platform::LogType::Error), 2u);
}

TEST(EnumerationTest, NamesAreExactAndUnnamedValuesPrintAsNumbers) {
    using Statics::Systems;
    EXPECT_EQ(VornUtil::EnumName(Systems::ID::MIN_VERSION_AOS), "MIN_VERSION_AOS");
    EXPECT_EQ(VornUtil::EnumName(Systems::ID::MAX), "MAX");
    // No member has the value 77, so its digits stand in for a name.
    EXPECT_EQ(VornUtil::EnumName(static_cast<Systems::ID>(77)), "77");
    EXPECT_EQ(VornUtil::EnumFromName<Systems::ID>("INIT_CASH"), Systems::ID::INIT_CASH);
    // An unknown name gives an empty result here, unlike DecodeTo, which turns it into a number;
    // the caller has to check.
    EXPECT_FALSE(VornUtil::EnumFromName<Systems::ID>("init_cash").has_value());
}

} // namespace
