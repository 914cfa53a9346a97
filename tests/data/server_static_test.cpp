/*
 * Pins how JSON table text turns into typed rows, and how small records go to JSON and back. Parse
 * fills a registry kept apart per row type, GetKeys lists the ids in table order, and Get hands
 * out one row or null. The registry is static, so a second Parse of a type replaces its rows, and
 * the test of unfilled types needs to start with no Mission rows. Bad input is judged by two
 * things together: what stays in the registry and how many error lines the recorder holds. The
 * JsonConverter tests at the end use no registry and run without the fixture.
 */
#include "data/server_static.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/json_converter.h"
#include "data/reward_tables.h"
#include "data_test_support.h"

namespace {

using Server::Static::Mission;
using Statics::ServerStatic;
using Statics::StaticData;

// A row type of its own, so these tests see only rows they parsed.
struct PlainRow : StaticData {
    // The name under which log lines mention this table; the tests below search for it.
    static constexpr std::string_view kName = "PlainRow";
    static const VornUtil::FieldTable<PlainRow>& Fields() {
        // The empty list adds no columns of its own; id and value come with the StaticData base.
        static const VornUtil::FieldTable<PlainRow> table = Statics::RowFields<PlainRow>({});
        return table;
    }
};

struct ParseCase {
    const char* table;
    // keys[i] and values[i] describe the same row.
    std::vector<int> keys;
    std::vector<std::string> values;  // in key order
};

class ServerStaticTest : public DataTest::DataLayerTest {};

// The id may be a number or numeric text, so "7" registers as 7, while 1.0, "two" and a missing id
// register nothing. Elements that are not objects are passed over without losing the rows after
// them.
TEST_F(ServerStaticTest, RegistersRowsWithPositiveIdsInTableOrder) {
    const ParseCase cases[] = {
        {R"([{"id":1,"value":"3"},{"id":0,"value":"x"},{"id":2}])", {1, 2}, {"3", ""}},
        {R"([{"id":9,"value":"a"},{"id":4,"value":"b"},{"id":-3,"value":"c"}])", {9, 4}, {"a", "b"}},
        {R"([{"id":"7","value":"s"}])", {7}, {"s"}},
        // a number binds as the token written in the table
        {R"([{"id":1,"value":1.10},{"id":2,"value":1e2},{"id":3,"value":-0.50},{"id":4,"value":30},)"
         R"({"id":5,"value":123456789012345678901234567890},{"id":6,"value":true}])",
         {1, 2, 3, 4, 5, 6},
         {"1.10", "1e2", "-0.50", "30", "123456789012345678901234567890", "true"}},
        {R"([5,"x",null,[],{"id":3,"value":"kept"}])", {3}, {"kept"}},
        {R"([{"id":1.0},{"id":"two"},{"value":"no id"}])", {}, {}},
        {R"([])", {}, {}},
    };
    for (const auto& c : cases) {
        ServerStatic::Parse<PlainRow>(c.table);
        // Compares order as well as content: 9 before 4 stays that way. It is an assertion because
        // the loop below indexes by these keys.
        ASSERT_EQ(ServerStatic::GetKeys<PlainRow>(), c.keys) << c.table;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            const auto row = ServerStatic::Get<PlainRow>(c.keys[i]);
            ASSERT_NE(row, nullptr) << c.table;
            EXPECT_EQ(row->id, c.keys[i]);
            EXPECT_EQ(row->value, c.values[i]) << c.table;
        }
    }
}

TEST_F(ServerStaticTest, ADocumentThatIsNotAnArrayKeepsTheEarlierRows) {
    ServerStatic::Parse<PlainRow>(R"([{"id":1,"value":"first"}])");
    for (const char* bad : {R"({"id":1})", "", "not json", "[{\"id\":1}", "7", "\"[]\""}) {
        // Without clearing, the lines of earlier bad documents would add up and the counts of one
        // would fail.
        log_.lines.clear();
        ServerStatic::Parse<PlainRow>(bad);
        EXPECT_EQ(ErrorsContaining("!!!"), 1u) << bad;
        EXPECT_EQ(ErrorsContaining("PlainRow"), 1u) << bad;
        EXPECT_EQ(ServerStatic::GetKeys<PlainRow>(), std::vector<int>{1}) << bad;
        EXPECT_EQ(ServerStatic::Get<PlainRow>(1)->value, "first");
    }
}

TEST_F(ServerStaticTest, ParsingAgainReplacesTheRowsButRowsHandedOutStayValid) {
    ServerStatic::Parse<PlainRow>(R"([{"id":1,"value":"old"},{"id":2,"value":"gone"}])");
    // Taken before the second Parse, which drops row 2 from the registry. The pointer has to keep
    // the row alive by itself, or reading held->value at the end would touch freed memory.
    const auto held = ServerStatic::Get<PlainRow>(2);
    ServerStatic::Parse<PlainRow>(R"([{"id":1,"value":"new"}])");
    EXPECT_EQ(ServerStatic::GetKeys<PlainRow>(), std::vector<int>{1});
    EXPECT_EQ(ServerStatic::Get<PlainRow>(1)->value, "new");
    EXPECT_EQ(ServerStatic::Get<PlainRow>(2), nullptr);
    EXPECT_EQ(held->value, "gone");
}

TEST_F(ServerStaticTest, ADuplicateIdKeepsTheFirstRowAndLogsTheTableAndId) {
    // The third id is the text "4", so the clash appears only after conversion to a number.
    ServerStatic::Parse<PlainRow>(R"([{"id":4,"value":"first"},{"id":5,"value":"x"},{"id":"4","value":"second"}])");
    EXPECT_EQ(ServerStatic::GetKeys<PlainRow>(), (std::vector<int>{4, 5}));
    EXPECT_EQ(ServerStatic::Get<PlainRow>(4)->value, "first");
    ASSERT_EQ(log_.Count(Platform::LogType::Error), 1u);
    EXPECT_EQ(ErrorsContaining("PlainRow"), 1u);
    EXPECT_EQ(ErrorsContaining("id 4"), 1u);
}

TEST_F(ServerStaticTest, TypesThatNoTableFilledAreEmpty) {
    ServerStatic::Parse<PlainRow>(R"([{"id":1}])");
    EXPECT_EQ(ServerStatic::Get<Mission>(1), nullptr);
    EXPECT_TRUE(ServerStatic::GetKeys<Mission>().empty());
    EXPECT_EQ(ServerStatic::Get<PlainRow>(2), nullptr);
    EXPECT_EQ(ServerStatic::Get<PlainRow>(0), nullptr);
}

TEST_F(ServerStaticTest, RowTypesKeepSeparateRows) {
    ServerStatic::Parse<PlainRow>(R"([{"id":1,"value":"plain"}])");
    // Same id 1 as the plain row, yet neither replaces the other. The time is given as text and
    // still binds to the int 90.
    ServerStatic::Parse<Mission>(R"([{"id":1,"value":"size_5x5","time":"90","reward":15}])");
    EXPECT_EQ(ServerStatic::Get<PlainRow>(1)->value, "plain");
    const auto mission = ServerStatic::Get<Mission>(1);
    EXPECT_EQ(mission->time, 90);
    EXPECT_EQ(mission->reward, 15);
}

using Gift = Server::Static::MessageReward::JsonClass;

TEST(JsonConverterTest, WritesBareCompactArrays) {
    using Converter = VornUtil::JsonConverter<Gift>;
    EXPECT_EQ(Converter::ToJson({}), "[]");
    EXPECT_EQ(Converter::ToJson({{3, 1}, {5, 0}}), R"([{"id":3,"isRewared":1},{"id":5,"isRewared":0}])");
}

struct ToArrayCase {
    const char* text;
    std::vector<std::pair<int, int>> records;
};

TEST(JsonConverterTest, ReadsBareArraysLeavingAbsentMembersAtTheirInitialValues) {
    // There is no fixture here to record the log, so the test brings its own recorder.
    PlatformTest::LogRecorder log;
    // Stricter than table rows: the text "1" and the fraction 2.5 do not bind to an int, so that
    // record stays in the result as {0, 0}. The bare 7 gives no record, and the unknown "extra" is
    // ignored.
    const ToArrayCase cases[] = {
        {"[]", {}},
        {R"([{"id":3,"isRewared":1},{"id":5}])", {{3, 1}, {5, 0}}},
        {R"([{"isRewared":"1","id":2.5},7,{"id":8,"isRewared":1,"extra":true}])", {{0, 0}, {8, 1}}},
        {R"({"array":[{"id":1}]})", {}},
        {"garbage", {}},
    };
    for (const auto& c : cases) {
        const auto records = VornUtil::JsonConverter<Gift>::ToArray(c.text);
        ASSERT_EQ(records.size(), c.records.size()) << c.text;
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].id, c.records[i].first) << c.text;
            EXPECT_EQ(records[i].isRewared, c.records[i].second) << c.text;
        }
    }
    EXPECT_EQ(log.Count(Platform::LogType::Error), 2u);  // the object and the garbage
}

} // namespace
