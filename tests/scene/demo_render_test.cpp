// The demo scene, drawn headless: every script of its text has real glyphs,
// and the picture is written for a person to look at.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/capture.h"
#include "platform/demo_scene.h"
#include "platform/renderer.h"
#include "platform/rich_text.h"
#include "platform/sdl/sdl_fonts.h"
#include "platform/text.h"
#include "platform/text_layout.h"
#include "scene/scene_test_support.h"

namespace SceneTest {
namespace {

class DemoRender : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        RegisterDemoScene();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests run only when the
        // scene was shown.
        ASSERT_NE(ShowSceneFile("demo"), nullptr);
        Frames(2);
    }
};

TEST_F(DemoRender, EveryCharacterOfTheTenScriptsHasAGlyph) {
    const Node* scripts = Root().FindDescendant("m_Scripts");
    ASSERT_NE(scripts, nullptr);
    const std::string text = StripRichText(scripts->GetComponent<Text>()->text());
    SdlFonts fonts;
    ASSERT_TRUE(fonts.ok());
    int missing = 0;
    int previous = -1;
    for (size_t i = 0; i < text.size();) {
        // DecodeUtf8 moves i past the character it returns, which is why the loop has no step of
        // its own.
        const char32_t cp = DecodeUtf8(text, i);
        if (cp == '\n') continue;
        // The face chosen for one character is passed on to the choice for the next, starting from
        // -1 for none; a line feed leaves it unchanged.
        const int face = fonts.FaceFor(cp, previous);
        previous = face;
        TTF_Font* font = fonts.Font(face, 30, FontStyle::Normal);
        // The null check comes first, so a face without a font counts as a missing glyph and never
        // reaches SDL_ttf. ADD_FAILURE does not end the test, so one run lists every missing
        // character.
        if (!font || !TTF_GlyphIsProvided32(font, cp)) {
            ++missing;
            ADD_FAILURE() << "no glyph for U+" << std::hex << static_cast<uint32_t>(cp);
        }
    }
    EXPECT_EQ(missing, 0);
}

struct ScriptFace {
    const char* name;
    char32_t sample;
    int face;
};

class FallbackChain : public ::testing::TestWithParam<ScriptFace> {};

TEST_P(FallbackChain, PicksTheFaceOfTheScript) {
    SdlFonts fonts;
    ASSERT_TRUE(fonts.ok());
    EXPECT_EQ(fonts.FaceFor(GetParam().sample, -1), GetParam().face);
}

// Each sample is looked up with no face before it. That matters most for the Han one, a character
// set several languages share: on its own it goes to the simplified Chinese face.
INSTANTIATE_TEST_SUITE_P(Text, FallbackChain, ::testing::Values(
    ScriptFace{"latin", U'e', SdlFonts::kLatin},
    ScriptFace{"accented", U'ü', SdlFonts::kLatin},
    ScriptFace{"hangul", U'십', SdlFonts::kKorean},
    ScriptFace{"kana", U'ク', SdlFonts::kJapanese},
    ScriptFace{"han", U'游', SdlFonts::kChineseSimplified},
    ScriptFace{"thai", U'ส', SdlFonts::kThai}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DemoRender, TheShotShowsTheSceneAndIsWrittenForReview) {
    const auto shot = Capture::FullScreen();
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width, 720);
    EXPECT_EQ(shot->height, 1280);
    // The text panel holds many shades (anti-aliased glyphs in several colours).
    std::set<uint32_t> colours;
    const auto panel = Capture::WorldRect(Root().FindDescendant("m_Scripts")->WorldRect());
    ASSERT_TRUE(panel.has_value());
    for (size_t i = 0; i + 2 < panel->pixels.size(); i += 3) {
        // Packs a pixel into one number, so 255, 128, 0 becomes 0xFF8000, and the set keeps each
        // shade once.
        colours.insert(panel->pixels[i] << 16 | panel->pixels[i + 1] << 8 | panel->pixels[i + 2]);
    }
    EXPECT_GT(colours.size(), 50u);
    EXPECT_TRUE(WritePng(*shot, std::string(WORDLACE_BUILD_DIR) + "/demo_scene.png"));
}

// Twice the design size, for a close look at the stacked Thai marks.
class DemoRenderLarge : public DemoRender {
protected:
    int width() const override { return 1440; }
    int height() const override { return 2560; }
};

TEST_F(DemoRenderLarge, TextStaysSharpAtTwiceTheSize) {
    const auto shot = Capture::WorldRect(Root().FindDescendant("m_Scripts")->WorldRect());
    ASSERT_TRUE(shot.has_value());
    // The window is twice 720 by 1280, so a panel 624 units wide comes back 1248 pixels wide. The
    // sharpness itself is judged by eye from the written picture.
    EXPECT_EQ(shot->width, 2 * 624);
    EXPECT_TRUE(WritePng(*shot, std::string(WORDLACE_BUILD_DIR) + "/demo_scene_text_2x.png"));
}

} // namespace
} // namespace SceneTest
