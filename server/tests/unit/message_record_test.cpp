#include "message_record.h"

#include "tree_path.h"

#include <gtest/gtest.h>

namespace OnlineService {
namespace {

TEST(MessageRecord, MembersInInboxOrder) {
    MessageFields fields;
    fields.msg = "hello";
    fields.tm = "2026-12-22 10:00:00";
    fields.cash = 100;
    EXPECT_EQ(MessageJson(fields).dump(),
              R"({"type":1,"msg":"hello","tm":"2026-12-22 10:00:00","expire_day":7,"cash":100,"hint":0,"accept":"받기","url":""})");
}

TEST(MessageRecord, LocalTimeTextRoundTripsAndRefusesOtherForms) {
    const std::time_t now = 1798000000;
    const auto parsed = ParseLocalTimeText(LocalTimeText(now));
    ASSERT_TRUE(parsed);
    std::tm copy = *parsed;
    EXPECT_EQ(std::mktime(&copy), now);
    for (const char* bad : {"2026-02-30 10:00:00", "2026-12-22T10:00:00", "2026-12-22 10:00", "yesterday", "2026-12-22 10:00:00 ", "2026-13-01 00:00:00",
                            // sscanf's own leniency: a sign or a blank where a digit belongs
                            "2028-02-29 +3:58:59", "2026-12-22  1:00:00", "+026-12-22 10:00:00", "2026-12--2 10:00:00"}) {
        EXPECT_FALSE(ParseLocalTimeText(bad)) << bad;
    }
}

// Times far from now still read and write as the same text: early years keep
// four digits, and the second before 1970 (mktime's -1) is a real time.
TEST(MessageRecord, EarlyTimesRoundTrip) {
    for (const char* text : {"0228-01-29 23:58:00", "0001-01-01 00:00:00", "1969-12-31 23:59:59", "9999-12-31 23:59:59"}) {
        const auto parsed = ParseLocalTimeText(text);
        ASSERT_TRUE(parsed) << text;
        std::tm copy = *parsed;
        EXPECT_EQ(LocalTimeText(std::mktime(&copy)), text);
    }
}

TEST(MessageRecord, IdsArePathSafeUniqueAndOrderedByTime) {
    const std::string early = NewMessageId(1798000000);
    const std::string late = NewMessageId(1798000060);
    EXPECT_TRUE(IsValidSegment(early)) << early;
    EXPECT_LT(early, late);
    EXPECT_NE(NewMessageId(1798000000), early);
    EXPECT_FALSE(IsOperatorMessageType(3));
    EXPECT_TRUE(IsOperatorMessageType(5));
}

} // namespace
} // namespace OnlineService
