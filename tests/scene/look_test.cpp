// The accessibility look: larger text grows a label where its box has room
// (best fit may still shrink it), and high contrast draws text pure black or
// white by how light its colour is.
#include <gtest/gtest.h>

#include "platform/look.h"
#include "platform/text.h"
#include "scene_test_support.h"

namespace SceneTest {
namespace {

class LookTest : public SceneFixture {
protected:
    void TearDown() override {
        Look::SetTextScale(1);
        Look::SetHighContrast(false);
        SceneFixture::TearDown();
    }
    Text* Label(Rect box, float minSize = 0) {
        Node* node = Place(Root(), "label", box);
        TextDef def;
        def.text = "Larger";
        def.size = 30;
        def.wrap = false;
        def.minSize = minSize;
        return node->AddComponent<Text>(def);
    }
};

TEST_F(LookTest, LargerTextGrowsWhereTheBoxHasRoom) {
    Text* roomy = Label({0, 0, 600, 120});
    Text* tight = Label({0, 200, 100, 40});
    Text* fitted = Label({0, 400, 100, 40}, 12);
    for (Text* t : {roomy, tight, fitted}) t->UpdateLayout();
    EXPECT_FLOAT_EQ(roomy->fittedSize(), 30);
    const float tightAtOne = tight->fittedSize();

    Look::SetTextScale(Look::kLargeTextScale);
    for (Text* t : {roomy, tight, fitted}) t->UpdateLayout();
    EXPECT_FLOAT_EQ(roomy->fittedSize(), 30 * Look::kLargeTextScale);
    EXPECT_TRUE(roomy->Fits());
    // No best fit and no room: it keeps its own size rather than run out of its box.
    EXPECT_FLOAT_EQ(tight->fittedSize(), tightAtOne);
    // Best fit shrinks the grown text until it fits again.
    EXPECT_TRUE(fitted->Fits());
    EXPECT_LE(fitted->fittedSize(), 30 * Look::kLargeTextScale);

    Look::SetTextScale(1);
    roomy->UpdateLayout();
    EXPECT_FLOAT_EQ(roomy->fittedSize(), 30);
}

TEST_F(LookTest, HighContrastDrawsTextBlackOrWhite) {
    struct Case {
        Color in;
        Color out;
    };
    const Case cases[] = {
        {{0.353f, 0.239f, 0.157f, 1}, Color::Black()},        // the clue brown
        {{1, 1, 1, 1}, Color::White()},                       // white on a button
        {{1, 0.85f, 0.3f, 1}, Color::White()},                // a light yellow
        {{0.3f, 0.3f, 0.3f, 0.5f}, Color::Black().WithAlpha(0.8f)},  // a greyed text gets firmer
    };
    for (const Case& c : cases) {
        const Color got = Text::HighContrastOf(c.in);
        EXPECT_FLOAT_EQ(got.r, c.out.r);
        EXPECT_FLOAT_EQ(got.g, c.out.g);
        EXPECT_FLOAT_EQ(got.b, c.out.b);
        EXPECT_NEAR(got.a, c.out.a, 1e-5);
    }
    const uint64_t before = Look::generation();
    Look::SetHighContrast(true);
    Look::SetHighContrast(true);
    EXPECT_EQ(Look::generation(), before + 1) << "only a change counts";
}

} // namespace
} // namespace SceneTest
