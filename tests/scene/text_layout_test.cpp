/*
 * Checks how LayoutText breaks, places and styles text, with a fake font whose widths can be
 * worked out by hand. Lay fills a request and runs it against FakeFonts, which answers the face,
 * width and metrics queries; LineTexts then folds the resulting pieces back into one string per
 * line for the wrap table. A second table covers alignment in the box, and the separate tests
 * cover blank lines, rich runs, splitting by face and malformed bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_layout.h"

namespace {

using namespace Platform;

// Every character is 10 px wide (bold 12); ASCII is face 0, anything else
// face 1; marks (U+0E31, U+0E34..U+0E3A, U+0E47..U+0E4E) have no width.
class FakeFonts : public FontService {
public:
    // A space keeps the face of the text before it, so it does not cut a run in two. With a
    // negative previous there is no face to keep, and the space counts as ASCII, face 0.
    int FaceFor(char32_t cp, int previous) override {
        if (cp == ' ' && previous >= 0) return previous;
        return cp < 0x80 ? 0 : 1;
    }
    float Measure(int, int pixelSize, FontStyle style, std::string_view utf8) override {
        float w = 0;
        // DecodeUtf8 moves i past the character it reads, so the loop has no increment of its own.
        for (size_t i = 0; i < utf8.size();) {
            const char32_t cp = DecodeUtf8(utf8, i);
            const bool mark = cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) || (cp >= 0x0E47 && cp <= 0x0E4E);
            if (!mark) w += style == FontStyle::Bold ? 12.f : 10.f;
        }
        // The widths above are for size 20 and scale linearly: a plain character at size 40 is 20
        // wide.
        return w * static_cast<float>(pixelSize) / 20.f;
    }
    FontMetrics Metrics(int, int pixelSize) override {
        // At size 20 the ascent is 16 and the line height 24; at size 40 they are 32 and 48.
        const float s = static_cast<float>(pixelSize) / 20.f;
        return {16 * s, 4 * s, 24 * s};
    }
};

// A change of baseline starts a new string, which relies on the pieces coming line by line. A
// blank line has no piece and so leaves no entry: "a\nb\n\nc" comes back as three strings. The
// starting -1 matches no baseline used here, so the first piece opens a line before back() is
// called.
std::vector<std::string> LineTexts(const TextLayout& layout) {
    std::vector<std::string> lines;
    float lastBaseline = -1;
    for (const TextPiece& p : layout.pieces) {
        if (p.baseline != lastBaseline) {
            lines.emplace_back();
            lastBaseline = p.baseline;
        }
        lines.back() += p.text;
    }
    return lines;
}

TextLayout Lay(std::string_view text, float width, bool wrap = true, TextAnchor align = TextAnchor::UpperLeft,
               float height = 200) {
    FakeFonts fonts;
    TextLayoutRequest r;
    r.text = text;
    r.pixelSize = 20;
    r.wrap = wrap;
    r.boxWidth = width;
    r.boxHeight = height;
    r.alignment = align;
    return LayoutText(r, fonts);
}

struct WrapCase {
    const char* name;
    const char* text;
    float width;
    bool wrap;
    std::vector<std::string> lines;
};

class TextWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextWrap, BreaksWhereTheScriptAllows) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(LineTexts(Lay(c.text, c.width, c.wrap)), c.lines);
}

// Widths follow from 10 per character: "one two" is 70 and fits in 80, while "one two three" is
// 130 and does not. The Thai text is 40 + 30 once its marks count as nothing, too wide for 60, so
// it breaks between the two words.
INSTANTIATE_TEST_SUITE_P(Text, TextWrap, ::testing::Values(
    WrapCase{"fits", "one two", 200, true, {"one two"}},
    WrapCase{"wraps_at_space", "one two three", 80, true, {"one two", "three"}},
    WrapCase{"no_wrap_keeps_one_line", "one two three", 80, false, {"one two three"}},
    WrapCase{"line_feeds", "a\nb\n\nc", 200, true, {"a", "b", "c"}},
    WrapCase{"long_word_breaks_between_letters", "abcdefghij", 40, true, {"abcd", "efgh", "ij"}},
    WrapCase{"trailing_space_does_not_wrap", "abcd ", 40, true, {"abcd"}},
    // Han and Kana break between any two characters.
    WrapCase{"cjk_between_characters", "今日のクロス", 30, true, {"今日の", "クロス"}},
    // Korean breaks at spaces like Latin text, never inside a word that fits a line.
    WrapCase{"hangul_at_space", "오늘의 십자말풀이", 60, true, {"오늘의", "십자말풀이"}},
    WrapCase{"long_hangul_word_still_breaks", "십자말풀이입니다", 40, true, {"십자말풀", "이입니다"}},
    // Thai has no spaces; ICU's dictionary finds the word edge, marks stay on their base.
    WrapCase{"thai_at_word_edge", "สวัสดีครับ", 60, true, {"สวัสดี", "ครับ"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLayout, EmptyLinesStillTakeTheirHeight) {
    const TextLayout layout = Lay("a\n\nb", 200);
    EXPECT_EQ(layout.lineCount, 3);
    EXPECT_FLOAT_EQ(layout.height, 72);
    ASSERT_EQ(layout.pieces.size(), 2u);
    // The blank line in between adds its own 24, so the second piece sits 2 * 24 below the first.
    EXPECT_FLOAT_EQ(layout.pieces[1].baseline - layout.pieces[0].baseline, 48);
}

// The expected x and baseline are measured from the box's top-left corner, with the baseline
// growing downwards.
struct AlignCase {
    const char* name;
    TextAnchor align;
    float x, baseline;
};

class TextAlign : public ::testing::TestWithParam<AlignCase> {};

TEST_P(TextAlign, PlacesTheBlockInTheBox) {
    const AlignCase& c = GetParam();
    // "abcd" is 40 wide, one line 24 tall, ascent 16, in a 100x60 box.
    const TextLayout layout = Lay("abcd", 100, true, c.align, 60);
    ASSERT_EQ(layout.pieces.size(), 1u);
    EXPECT_FLOAT_EQ(layout.pieces[0].x, c.x);
    EXPECT_FLOAT_EQ(layout.pieces[0].baseline, c.baseline);
}

// Centred, x is (100 - 40) / 2 = 30 and the baseline (60 - 24) / 2 + 16 = 34; at the bottom the
// baseline is 60 - 24 + 16 = 52.
INSTANTIATE_TEST_SUITE_P(Text, TextAlign, ::testing::Values(
    AlignCase{"upper_left", TextAnchor::UpperLeft, 0, 16},
    AlignCase{"upper_right", TextAnchor::UpperRight, 60, 16},
    AlignCase{"middle_center", TextAnchor::MiddleCenter, 30, 34},
    AlignCase{"lower_left", TextAnchor::LowerLeft, 0, 52}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLayout, RichRunsKeepTheirColourAndSize) {
    FakeFonts fonts;
    TextLayoutRequest r;
    r.text = "a<color=#ff0000>b</color><size=40>c</size>";
    r.pixelSize = 20;
    r.boxWidth = 500;
    const TextLayout layout = LayoutText(r, fonts);
    ASSERT_EQ(layout.pieces.size(), 3u);
    // A run outside any colour tag leaves its colour empty instead of carrying a default.
    EXPECT_FALSE(layout.pieces[0].color.has_value());
    ASSERT_TRUE(layout.pieces[1].color.has_value());
    EXPECT_EQ(*layout.pieces[1].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(layout.pieces[2].pixelSize, 40);
    // "a" and "b" take 10 each, so the large "c" starts at 20.
    EXPECT_FLOAT_EQ(layout.pieces[2].x, 20);
    // One baseline for the line, below the tallest run's ascent.
    EXPECT_FLOAT_EQ(layout.pieces[0].baseline, 32);
    EXPECT_FLOAT_EQ(layout.pieces[2].baseline, 32);
}

// Both spaces stay with the text before them, the second one on the Korean face, so there are
// three pieces and not five.
TEST(TextLayout, ScriptsSplitIntoRunsOfOneFace) {
    const TextLayout layout = Lay("ab 십자 cd", 500);
    ASSERT_EQ(layout.pieces.size(), 3u);
    EXPECT_EQ(layout.pieces[0].text, "ab ");
    EXPECT_EQ(layout.pieces[1].text, "십자 ");
    EXPECT_EQ(layout.pieces[1].face, 1);
    EXPECT_EQ(layout.pieces[2].text, "cd");
}

TEST(TextLayout, MalformedUtf8NeitherCrashesNorLoops) {
    // 0xff can never start a character, and 0xe0 0x80 is no valid beginning of a three-byte one.
    // The test asks only for one line with some text in it, not for a particular replacement.
    const std::string broken = std::string("ok") + '\xff' + '\xe0' + "\x80" + "z";
    const TextLayout layout = Lay(broken, 500);
    EXPECT_EQ(layout.lineCount, 1);
    EXPECT_FALSE(layout.pieces.empty());
}

} // namespace
