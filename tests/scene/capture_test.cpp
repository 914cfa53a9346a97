/*
 * Paints plain nodes, runs a frame and checks pixel by pixel what the capture calls read back, by
 * world or by screen rectangle. Two derived fixtures override the window size, so the same path is
 * checked with bars beside the canvas and with the canvas shrunk. Other tests take an image from
 * memory out to a PNG and back, or turn a capture into a sprite that is drawn and captured again.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/capture.h"
#include "platform/renderer.h"
#include "platform/safe_area.h"
#include "platform/sprite.h"
#include "scene/scene_test_support.h"

namespace SceneTest {
namespace {

// The match is exact, with no tolerance. An image without pixels passes, so checking the size or
// has_value is left to the caller.
bool All(const RgbImage& image, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.At(x, y);
            if (p[0] != r || p[1] != g || p[2] != b) return false;
        }
    }
    return true;
}

class Captures : public SceneFixture {};

TEST_F(Captures, ARectangleOfTheFrameComesBackAsRgb) {
    Node* red = Place(Root(), "red", {100, 100, 200, 100});
    Paint(*red, Color::Red());
    Node* blue = Place(Root(), "blue", {300, 100, 100, 100});
    Paint(*blue, Color{0, 0, 1, 1});
    Frames(1);
    const auto inside = Capture::WorldRect(red->WorldRect());
    ASSERT_TRUE(inside.has_value());
    EXPECT_EQ(inside->width, 200);
    EXPECT_EQ(inside->height, 100);
    EXPECT_TRUE(All(*inside, 255, 0, 0));
    // A rectangle across both: red on the left, blue on the right, rows top first.
    const auto across = Capture::ScreenRect({250, 150, 100, 10});
    ASSERT_TRUE(across.has_value());
    // Columns 0 to 49 are x 250 to 299, inside red, and columns 50 to 99 are x 300 to 349, inside
    // blue.
    EXPECT_EQ(across->At(0, 0)[0], 255);
    EXPECT_EQ(across->At(99, 9)[2], 255);
    const auto outside = Capture::ScreenRect({500, 500, 10, 10});
    ASSERT_TRUE(outside.has_value());
    EXPECT_TRUE(All(*outside, 0, 0, 0));
}

TEST_F(Captures, RectanglesOffTheScreenAreClippedOrNothing) {
    Frames(1);
    const auto clipped = Capture::ScreenRect({700, 1270, 50, 50});
    ASSERT_TRUE(clipped.has_value());
    // The window is 720 by 1280, so from x 700 only 20 columns are left and from y 1270 only 10
    // rows.
    EXPECT_EQ(clipped->width, 20);
    EXPECT_EQ(clipped->height, 10);
    EXPECT_FALSE(Capture::ScreenRect({800, 0, 10, 10}).has_value());
    EXPECT_FALSE(Capture::ScreenRect({0, 0, 0, 10}).has_value());
}

TEST_F(Captures, PngRoundTripKeepsEveryPixel) {
    PlatformTest::TempDir dir;
    RgbImage image;
    image.width = 3;
    image.height = 2;
    // Three bytes a pixel, row by row: 3 * 2 * 3 = 18, with the second row starting at 10, 20, 30.
    // Swapped channels or rows would fail the comparison.
    image.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    ASSERT_TRUE(WritePng(image, dir.File("x.png")));
    const auto back = ReadPng(dir.File("x.png"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->pixels, image.pixels);
}

TEST_F(Captures, APngThatCannotBeWrittenIsAnErrorNotACrash) {
    PlatformTest::LogRecorder log;
    RgbImage image;
    image.width = image.height = 1;
    image.pixels = {1, 2, 3};
    EXPECT_FALSE(WritePng(image, "/nonexistent-dir/x.png"));
    // This time the path is not the reason: an image without pixels is refused. Each of the three
    // failing calls adds to the error count below.
    EXPECT_FALSE(WritePng(RgbImage{}, "/tmp/never.png"));
    EXPECT_FALSE(ReadPng("/nonexistent-dir/x.png").has_value());
    EXPECT_GE(log.Count(LogType::Error), 3u);
}

TEST_F(Captures, ACapturedImageDrawsAgainAsASprite) {
    Node* red = Place(Root(), "red", {0, 0, 50, 50});
    Paint(*red, Color::Red());
    Frames(1);
    const auto shot = Capture::WorldRect({0, 0, 50, 50});
    ASSERT_TRUE(shot.has_value());
    // One flat colour makes the result independent of how 50 by 50 pixels are stretched over 100
    // by 100. The view stands clear of the red node, so red there can only come from the sprite.
    SpriteRef sprite = Sprite::FromImage(*shot);
    ASSERT_NE(sprite, nullptr);
    Node* view = Place(Root(), "view", {400, 400, 100, 100});
    Paint(*view, Color::White())->SetSprite(sprite);
    Frames(1);
    const auto shown = Capture::WorldRect({400, 400, 100, 100});
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(All(*shown, 255, 0, 0));
}

TEST_F(Captures, RoundedCornersLeaveTheCornerPixelsOut) {
    Node* panel = Place(Root(), "panel", {100, 100, 200, 200});
    Paint(*panel, Color::White())->SetCornerRadius(40);
    Frames(1);
    const auto shot = Capture::WorldRect({100, 100, 200, 200});
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->At(0, 0)[0], 0);        // the corner itself is background
    EXPECT_EQ(shot->At(100, 100)[0], 255);  // the middle is filled
    // With radius 40 on a side of 200 the straight part runs from 40 to 160, so 100 lies on it.
    EXPECT_EQ(shot->At(100, 0)[0], 255);    // the straight edge is filled
    EXPECT_EQ(shot->At(0, 100)[0], 255);
}

// A window wider than the design: the canvas is centred with bars at the sides.
class Letterbox : public SceneFixture {
protected:
    int width() const override { return 1000; }
    int height() const override { return 1280; }
};

TEST_F(Letterbox, TheCanvasIsScaledToFitAndCentred) {
    // The scale is the smaller of 1000 / 720 and 1280 / 1280, which is 1; the 280 columns left
    // over are split into 140 a side.
    EXPECT_FLOAT_EQ(Screen::canvasScale(), 1);
    EXPECT_EQ(Screen::canvasOffset(), (Vector2{140, 0}));
    Node* full = Root().AddChild("full");
    full->StretchToParent();
    Paint(*full, Color::White());
    Frames(1);
    EXPECT_TRUE(All(*Capture::ScreenRect({0, 0, 140, 1280}), 0, 0, 0));
    EXPECT_TRUE(All(*Capture::ScreenRect({140, 0, 720, 1280}), 255, 255, 255));
    EXPECT_TRUE(All(*Capture::ScreenRect({860, 0, 140, 1280}), 0, 0, 0));
    // The pointer maps back through the same letterbox.
    EXPECT_EQ(Screen::WindowToWorld(140, 0), (Vector2{0, 1280}));
}

class HalfSize : public SceneFixture {
protected:
    int width() const override { return 360; }
    int height() const override { return 640; }
};

TEST_F(HalfSize, WorldRectanglesScaleToPixels) {
    Node* red = Place(Root(), "red", {100, 100, 200, 100});
    Paint(*red, Color::Red());
    Frames(1);
    const auto shot = Capture::WorldRect(red->WorldRect());
    ASSERT_TRUE(shot.has_value());
    // 360 / 720 gives a scale of 0.5, so 200 by 100 becomes 100 by 50.
    EXPECT_EQ(shot->width, 100);
    EXPECT_EQ(shot->height, 50);
    EXPECT_TRUE(All(*shot, 255, 0, 0));
}

TEST_F(Captures, SafeAreaFitsTheNodeAndTellsANotch) {
    EXPECT_FALSE(SafeArea::IsNotched());
    Screen::SetSafeAreaOverride(Rect{0, 0, 720, 1200});  // 80 px hidden at the top
    EXPECT_TRUE(SafeArea::IsNotched());
    Node* area = Root().AddChild("area");
    area->AddComponent<SafeArea>();
    Frames(1);
    const Rect r = area->WorldRect();
    // World y counts up from the bottom, so a strip hidden at the top leaves y at 0 and shortens
    // the height from 1280 to 1200.
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.height, 1200);
    EXPECT_FLOAT_EQ(r.width, 720);
}

} // namespace
} // namespace SceneTest
