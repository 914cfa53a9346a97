/*
 * Tests of the rich text parser, which cuts a tagged string into runs that each carry their own
 * style. Each table case compares the whole list of runs, so split points, text and styles are
 * checked together. A tag the parser can't accept stays in the text as written.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/rich_text.h"

namespace {

using Platform::Color;
using Platform::ParseRichText;
using Platform::RichSpan;

// A colour or size left as nullopt is part of the comparison: the parser must not fill in a
// default where no tag set one.
RichSpan Plain(std::string text) { return {std::move(text), std::nullopt, std::nullopt, false, false}; }
RichSpan Coloured(std::string text, Color c) { return {std::move(text), c, std::nullopt, false, false}; }
RichSpan Sized(std::string text, float size, std::optional<Color> c = std::nullopt) {
    return {std::move(text), c, size, false, false};
}

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGold{1, 0xcc / 255.f, 0, 1};

struct RichCase {
    const char* name;
    const char* source;
    std::vector<RichSpan> expected;
};

class RichTextParse : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichTextParse, SplitsIntoStyledRuns) {
    const RichCase& c = GetParam();
    EXPECT_EQ(ParseRichText(c.source), c.expected);
}

// In closing_any_case "</COLOR>" ends the run, and the later "</Color>" stays as text because no
// colour is open any more. In nested the inner run has both styles, and closing the colour leaves
// size 20 in force for "n". When an opening tag is refused, its closing tag has nothing to close,
// so the source comes back as one plain run.
INSTANTIATE_TEST_SUITE_P(Text, RichTextParse, ::testing::Values(
    RichCase{"plain", "Hello", {Plain("Hello")}},
    RichCase{"colour", "a<color=#ff0000>b</color>c", {Plain("a"), Coloured("b", kRed), Plain("c")}},
    RichCase{"closing_any_case", "<color=#ffcc00>x</COLOR>y</Color>", {Coloured("x", kGold), Plain("y</Color>")}},
    RichCase{"opening_any_case", "<COLOR=#ff0000>x</color>", {Coloured("x", kRed)}},
    RichCase{"short_hex", "<color=#f00>x</color>", {Coloured("x", kRed)}},
    RichCase{"alpha_hex", "<color=#ff000080>x</color>", {Coloured("x", Color{1, 0, 0, 128 / 255.f})}},
    RichCase{"named", "<color=red>x</color>", {Coloured("x", kRed)}},
    RichCase{"size", "<size=40>big</size> small", {Sized("big", 40), Plain(" small")}},
    RichCase{"size_closing_upper", "<size=40>big</SIZE>", {Sized("big", 40)}},
    RichCase{"nested", "<size=20><color=#ff0000>r</color>n</size>", {Sized("r", 20, kRed), Sized("n", 20)}},
    RichCase{"unclosed_runs_to_end", "<color=#ff0000>rest", {Coloured("rest", kRed)}},
    RichCase{"stray_close_is_text", "a</color>b", {Plain("a</color>b")}},
    RichCase{"bad_colour_is_text", "<color=#zzz>x</color>", {Plain("<color=#zzz>x</color>")}},
    RichCase{"bad_size_is_text", "<size=-3>x</size>", {Plain("<size=-3>x</size>")}},
    RichCase{"unknown_tag_is_text", "<blink>x", {Plain("<blink>x")}},
    RichCase{"lone_angle", "1 < 2 > 0", {Plain("1 < 2 > 0")}},
    RichCase{"utf8_kept", "<color=#ff0000>십자말</color>풀이", {Coloured("십자말", kRed), Plain("풀이")}},
    RichCase{"empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RichTextStrip, RemovesTagsOnly) {
    EXPECT_EQ(Platform::StripRichText("<color=#ff0000>+1,500</color> <size=30>x</size>"), "+1,500 x");
}

TEST(RichTextBold, MarksBoldAndItalicRuns) {
    const auto spans = ParseRichText("<b>B</b><i>I</i>");
    // Nothing stands between "</b>" and "<i>", and no empty run is made for it.
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_TRUE(spans[0].bold);
    EXPECT_FALSE(spans[0].italic);
    EXPECT_TRUE(spans[1].italic);
}

} // namespace
