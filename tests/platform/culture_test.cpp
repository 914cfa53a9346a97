/*
 * Checks that dates, grouped numbers, letter case and string order follow the chosen culture, and
 * that a time written as text reads back as the same time. The current culture is one setting for
 * the whole process, so a test sets it first and then formats, parses or compares under it. Tests
 * on the CultureTest fixture get en-US back afterwards; a plain TEST that changes the culture has
 * to restore it itself. The system language is a separate value, taken from the environment unless
 * a tag is set.
 */
#include "platform/culture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

using Platform::Culture;
using Platform::DateTime;

// TearDown also runs after a failed ASSERT, so a test that stops half way doesn't leave its
// culture to the next one.
class CultureTest : public ::testing::Test {
protected:
    void TearDown() override { Culture::SetCurrent("en-US"); }
};

const char* const kCultures[] = {"ko-KR", "en-US", "de-DE", "th-TH", "ja-JP", "zh-Hant-TW", "fr-FR", "es-ES", "id-ID"};

// Midnight and noon are both hour 12 on a 12-hour clock, so only a correct AM or PM mark brings
// them back as 0 and 12.
const DateTime kTimes[] = {
    {2026, 12, 22, 15, 4, 5},  // afternoon: 12-hour cultures write PM
    {2026, 12, 22, 0, 0, 7},   // just after midnight
    {2027, 2, 28, 23, 59, 59}, // a play-day rollover hour
    {2024, 2, 29, 12, 30, 0},  // leap day, noon
    {1999, 1, 1, 9, 8, 7},     // outside any two-digit year window
};

TEST_F(CultureTest, GeneralTextRoundTripsToTheSecondInEveryCulture) {
    for (const char* culture : kCultures) {
        Culture::SetCurrent(culture);
        for (const DateTime& time : kTimes) {
            const std::string text = Culture::FormatGeneral(time);
            const std::optional<DateTime> back = Culture::ParseGeneral(text);
            // An ASSERT, because the next line reads the value.
            ASSERT_TRUE(back.has_value()) << culture << " \"" << text << "\"";
            EXPECT_EQ(back->ToIso(), time.ToIso()) << culture << " \"" << text << "\"";
        }
    }
}

// The 999 ms are cut off, not rounded: 10:00:00.999 reads back as 10:00:00, where rounding would
// give 10:00:01.
TEST_F(CultureTest, MillisecondsAreNotPartOfTheText) {
    Culture::SetCurrent("de-DE");
    const DateTime time{2026, 12, 22, 10, 0, 0, 999};
    EXPECT_EQ(Culture::ParseGeneral(Culture::FormatGeneral(time)), time.AddMilliseconds(-999));
}

struct FormatCase {
    const char* culture;
    const char* expected;
};

// The texts each culture writes for 2026-12-22 15:04:05.
class GeneralFormatTest : public CultureTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(GeneralFormatTest, WritesShortDateSpaceLongTime) {
    Culture::SetCurrent(GetParam().culture);
    EXPECT_EQ(Culture::FormatGeneral({2026, 12, 22, 15, 4, 5}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cultures, GeneralFormatTest,
                         ::testing::Values(FormatCase{"en-US", "12/22/2026 3:04:05 PM"},
                                           FormatCase{"de-DE", "22.12.2026 15:04:05"},
                                           FormatCase{"ja-JP", "2026/12/22 15:04:05"},
                                           FormatCase{"ko-KR", "2026. 12. 22. 오후 3:04:05"},
                                           // Buddhist era: 2026 + 543
                                           FormatCase{"th-TH", "22/12/2569 15:04:05"}),
                         [](const auto& info) {
                             std::string name = info.param.culture;
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter's name, so en-US becomes enUS.
                             std::erase(name, '-');
                             return name;
                         });

// 2570 - 543 = 2027.
TEST_F(CultureTest, ThaiTextIsReadInTheBuddhistEra) {
    Culture::SetCurrent("th-TH");
    EXPECT_EQ(Culture::ParseGeneral("1/1/2570 08:00:00"), (DateTime{2027, 1, 1, 8, 0, 0}));
}

// A stored time reads back as the same time, early years too: a two-digit year
// in the text would be read as one near today.
TEST_F(CultureTest, EarlyYearsReadBackAsWritten) {
    for (const char* culture : {"en-US", "ko-KR", "de-DE", "th-TH", "ja-JP"}) {
        Culture::SetCurrent(culture);
        // Years of one, two and three digits. Written as a bare 41, the second could come back as
        // 1941 or 2041.
        for (const DateTime time : {DateTime{1, 1, 1}, DateTime{41, 1, 1, 12}, DateTime{999, 6, 30, 23, 59, 59}}) {
            EXPECT_EQ(Culture::ParseGeneral(Culture::FormatGeneral(time)), time)
                << culture << " " << Culture::FormatGeneral(time);
        }
    }
}

// Parsing is all or nothing: trailing words, a month 13, a 30 February or a time without its date
// give no value, rather than a partly read or corrected one.
TEST_F(CultureTest, TextThatDoesNotParseIsAbsent) {
    const char* const bad[] = {"", "   ", "null", "garbage", "12/22/2026 3:04:05 PM and more",
                               "13/45/2026 99:99:99", "2026-02-30T10:00:00", "오후 3:04:05"};
    for (const char* culture : {"en-US", "ko-KR", "de-DE", "th-TH", "ja-JP"}) {
        Culture::SetCurrent(culture);
        for (const char* text : bad) EXPECT_FALSE(Culture::ParseGeneral(text).has_value()) << culture << " \"" << text << "\"";
    }
}

// A date alone means midnight. Spaces around the text and a lower-case pm are accepted, and the
// ISO form is read although en-US writes dates differently.
TEST_F(CultureTest, LenientParseTakesTheDateAloneAndTheIsoForm) {
    Culture::SetCurrent("en-US");
    EXPECT_EQ(Culture::ParseGeneral("12/22/2026"), (DateTime{2026, 12, 22}));
    EXPECT_EQ(Culture::ParseGeneral(" 2026-12-22T10:00:00 "), (DateTime{2026, 12, 22, 10}));
    EXPECT_EQ(Culture::ParseGeneral("12/22/2026 3:04:05 pm"), (DateTime{2026, 12, 22, 15, 4, 5}));
}

TEST_F(CultureTest, CompareFollowsTheCultureNotTheBytes) {
    struct Case {
        const char* culture;
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"de-DE", "Äpfel", "Birnen", -1}, // bytes put Ä after B
        {"en-US", "apple", "Banana", -1}, // bytes put lower case after upper
        {"ko-KR", "가방", "나무", -1},
        {"ja-JP", "あ", "い", -1},
        {"en-US", "same", "same", 0},
        {"en-US", "b", "a", 1},
    };
    for (const Case& c : cases) {
        Culture::SetCurrent(c.culture);
        const int result = Culture::Compare(c.a, c.b);
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1 before comparing.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.culture << " " << c.a << " vs " << c.b;
    }
}

// LLONG_MIN is the hard case: its positive counterpart doesn't fit a long long, so simply negating
// the value before grouping would overflow.
TEST(CultureGrouping, GroupsThousandsWithCommas) {
    const std::pair<long long, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {-1234567, "-1,234,567"}, {100000, "100,000"},
        {LLONG_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(Culture::FormatGrouped(value), text) << value;
}

TEST(CultureCase, LowerAndUpperFollowTheCulture) {
    Culture::SetCurrent("en-US");
    EXPECT_EQ(Culture::ToLower("ÄBC Straße"), "äbc straße");
    EXPECT_EQ(Culture::ToUpper("straße"), "STRASSE");
    Culture::SetCurrent("tr-TR");
    EXPECT_EQ(Culture::ToLower("I"), "ı");
    Culture::SetCurrent("en-US");
}

TEST(CultureSystemLanguage, ComesFromTheEnvironmentAsABcp47Tag) {
    const std::pair<const char*, const char*> cases[] = {
        {"ko_KR.UTF-8", "ko-KR"}, {"zh_TW.UTF-8", "zh-Hant-TW"}, {"zh_CN", "zh-Hans-CN"},
        {"pt_BR.UTF-8", "pt-BR"}, {"C", "en-US"},              {"", "en-US"},
    };
    // These variables take precedence over LANG, so one set on the test machine would hide the
    // values under test.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(variable);
    for (const auto& [lang, tag] : cases) {
        setenv("LANG", lang, 1);
        Culture::SetSystemLanguage("");
        EXPECT_EQ(Culture::SystemLanguage(), tag) << lang;
    }
    // LANGUAGE is a list in order of preference, separated by colons; its first entry is used and
    // wins over LANG. A tag set explicitly, as below, wins over both.
    setenv("LANGUAGE", "de_DE:en", 1);
    Culture::SetSystemLanguage("");
    EXPECT_EQ(Culture::SystemLanguage(), "de-DE");
    Culture::SetSystemLanguage("ja-JP");
    EXPECT_EQ(Culture::SystemLanguage(), "ja-JP");
}

} // namespace
