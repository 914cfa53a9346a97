/*
 * Tests of how anchors, pivot, offset, size and scale become a rectangle in world units, with y
 * pointing up from the bottom-left corner. Make builds a RectTransform, a node under the scene
 * root takes it, and the world rectangle, corners or position is compared with values worked out
 * by hand for a 720x1280 canvas. The scene root is shared and there is no fixture, so each test
 * clears the scene at its end.
 */
#include <gtest/gtest.h>

#include "scene/scene_test_support.h"

namespace SceneTest {
namespace {

struct RectCase {
    const char* name;
    RectTransform rect;
    Rect expected;  // world rectangle under a 720x1280 canvas
};

RectTransform Make(Vector2 amin, Vector2 amax, Vector2 pivot, Vector2 pos, Vector2 size, Vector2 scale = {1, 1}) {
    RectTransform r;
    r.anchorMin = amin;
    r.anchorMax = amax;
    r.pivot = pivot;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    r.localScale = scale;
    return r;
}

class RectLayout : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectLayout, PlacesTheNodeInTheParentRectangle) {
    const RectCase& c = GetParam();
    Node* n = Scene::Root().AddChild("n");
    n->SetRectTransform(c.rect);
    const Rect r = n->WorldRect();
    EXPECT_FLOAT_EQ(r.x, c.expected.x);
    EXPECT_FLOAT_EQ(r.y, c.expected.y);
    EXPECT_FLOAT_EQ(r.width, c.expected.width);
    EXPECT_FLOAT_EQ(r.height, c.expected.height);
    // The checks above don't stop the test when they fail, so this line is still reached and the
    // next case starts with an empty root.
    Scene::Clear();
}

// In top_left_pivot the anchor is the canvas corner (0, 1280); the offset puts the pivot at (14,
// 1220), and as the pivot is the top edge the bottom lies 80 lower, at 1140. With stretched
// anchors the size is added to the anchor span: stretch_inset gives 720 - 40 = 680 by 1280 - 100 =
// 1180.
INSTANTIATE_TEST_SUITE_P(Node, RectLayout, ::testing::Values(
    RectCase{"centred", Make({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}), {310, 615, 100, 50}},
    RectCase{"centred_moved", Make({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 50}), {320, 595, 100, 50}},
    RectCase{"top_left_pivot", Make({0, 1}, {0, 1}, {0, 1}, {14, -60}, {200, 80}), {14, 1140, 200, 80}},
    RectCase{"stretch_fills", Make({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), {0, 0, 720, 1280}},
    RectCase{"stretch_inset", Make({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -100}), {20, 50, 680, 1180}},
    RectCase{"top_band", Make({0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 120}), {0, 1150, 720, 120}},
    RectCase{"anchor_span_half", Make({0.25f, 0}, {0.75f, 0.5f}, {0, 0}, {0, 0}, {0, 0}), {180, 0, 360, 640}},
    RectCase{"scaled_about_pivot", Make({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {2, 2}),
             {260, 540, 200, 200}},
    RectCase{"scaled_bottom_pivot", Make({0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {100, 100}, {0.5f, 0.5f}),
             {335, 0, 50, 50}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RectTransformTree, ChildrenFollowTheParentsPlacementAndScale) {
    Node* panel = Scene::Root().AddChild("panel");
    panel->SetRectTransform(Make({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200}, {0.5f, 0.5f}));
    Node* child = panel->AddChild("child");
    child->SetRectTransform(Make({0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-20, 40}));
    // Panel: 200x100 on screen centred at (360, 640); child: the bottom band, inset.
    const Rect r = child->WorldRect();
    // The panel spans x 260 to 460 and y 590 to 690. The child is 400 - 20 = 380 wide in panel
    // units, 190 on screen, so its left edge is 360 - 95 = 265. Its offset of 10 is halved too,
    // giving 595.
    EXPECT_FLOAT_EQ(r.x, 265);
    EXPECT_FLOAT_EQ(r.y, 595);
    EXPECT_FLOAT_EQ(r.width, 190);
    EXPECT_FLOAT_EQ(r.height, 20);
    Scene::Clear();
}

TEST(RectTransformTree, WorldCornersRunClockwiseFromTheBottomLeft) {
    Node* n = Scene::Root().AddChild("n");
    n->SetRectTransform(Make({0, 0}, {0, 0}, {0, 0}, {10, 20}, {30, 40}));
    Vector2 corners[4];
    n->GetWorldCorners(corners);
    EXPECT_EQ(corners[0], (Vector2{10, 20}));
    // The second corner is the top-left one, 20 + 40 = 60 high.
    EXPECT_EQ(corners[1], (Vector2{10, 60}));
    EXPECT_EQ(corners[2], (Vector2{40, 60}));
    EXPECT_EQ(corners[3], (Vector2{40, 20}));
    Scene::Clear();
}

TEST(RectTransformTree, SetPositionLandsThePivotOnTheWorldPoint) {
    Node* parent = Scene::Root().AddChild("parent");
    parent->SetRectTransform(Make({0, 1}, {0, 1}, {0, 1}, {100, -100}, {300, 300}, {2, 2}));
    Node* coin = parent->AddChild("coin");
    coin->SetRectTransform(Make({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 20}));
    // The parent's scale has to be divided out. The parent covers (100, 580) to (700, 1180) with
    // its centre at (400, 880), so the world offset (-350, -580) becomes (-175, -290) in its own
    // units.
    coin->SetPosition({50, 300});
    EXPECT_NEAR(coin->position().x, 50, 1e-3);
    EXPECT_NEAR(coin->position().y, 300, 1e-3);
    Scene::Clear();
}

} // namespace
} // namespace SceneTest
