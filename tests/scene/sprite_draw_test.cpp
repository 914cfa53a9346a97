// Sprites drawn by the software renderer: the first sight of a size (sampled
// on the spot), the frame that keeps it, and later frames (copied from the
// kept picture) give the same pixels, over clips, edges and tints; known
// values for sampling, blending and tinting; what the kept pictures cost.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/renderer.h"
#include "platform/sdl/software_renderer.h"
#include "platform/sprite.h"
#include "scene/scene_test_support.h"

namespace SceneTest {
namespace {

// Columns [0, 4) transparent, [4, 14) opaque, the rest of every alpha, so
// that rows have transparent, opaque and blended runs; colours vary.
SpriteRef Patterned(int width, int height, uint32_t seed) {
    // Four bytes a pixel. The cast comes first so that the product is computed as size_t and not
    // as int.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    uint32_t s = seed;
    auto next = [&s] {
        // A linear congruential generator that relies on unsigned wrap-around. The top byte is
        // taken because the low bits of such a generator repeat after short periods. The same seed
        // gives the same picture on each run.
        s = s * 1664525u + 1013904223u;
        return static_cast<uint8_t>(s >> 24);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
            p[0] = next();
            p[1] = next();
            p[2] = next();
            // The generator advances a fourth time only from column 14 on, so changing these
            // bounds also changes the colours of the pixels that follow.
            p[3] = x < 4 ? 0 : x < 14 ? 255 : next();
        }
    }
    return Sprite::FromRgba(width, height, std::move(rgba), "patterned");
}

SpriteRef Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {r, g, b, a});
    return Sprite::FromRgba(width, height, std::move(rgba), "solid");
}

class SpriteDrawing : public SceneFixture {
protected:
    // The cast is to a reference, so a backend with another renderer would throw std::bad_cast
    // here rather than give a null.
    SoftwareRenderer& renderer() { return dynamic_cast<SoftwareRenderer&>(backend_->renderer()); }

    // A frame: a striped background (so blending shows), then draw.
    template <typename Draw>
    RgbImage Frame(const RectInt& read, Draw draw) {
        renderer().BeginFrame(Color{0.1f, 0.2f, 0.3f, 1});
        for (int i = 0; i < 8; ++i) {
            // Bands 80 high at steps of 160: the first covers y 0 to 80, the last 1120 to 1200,
            // with the clear colour showing between them.
            renderer().FillRect({0, static_cast<float>(i * 160), 720, 80}, Color{0.9f, 0.5f, 0.1f, 1});
        }
        draw();
        std::optional<RgbImage> image = renderer().ReadPixels(read);
        // A failed read becomes an empty image, so callers check empty() or the width before they
        // look at pixels.
        return image ? *image : RgbImage{};
    }
    // The pixel at screen column x, row y counted from the top.
    static std::vector<int> At(const RgbImage& image, int x, int y) {
        // Coordinates count from the corner of the rectangle that was read, not from the corner of
        // the screen.
        const uint8_t* p = image.At(x, y);
        return {p[0], p[1], p[2]};
    }
};

struct DrawCase {
    const char* name;
    int spriteWidth, spriteHeight;
    Rect world;
    Color tint;
    std::optional<Rect> clip;
};
// GoogleTest finds this function by its name and prints the case name in failures instead of the
// bytes of the struct.
void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class SpriteDrawingCases : public SpriteDrawing, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(SpriteDrawingCases, FirstSightKeptAndCopiedFramesAreTheSame) {
    const DrawCase& c = GetParam();
    const SpriteRef sprite = Patterned(c.spriteWidth, c.spriteHeight, 7);
    ASSERT_NE(sprite, nullptr);
    const RectInt read{0, 0, 720, 1280};
    auto draw = [&] {
        if (c.clip) renderer().PushClip(*c.clip);
        renderer().DrawSprite(*sprite, c.world, c.tint);
        if (c.clip) renderer().PopClip();
    };
    // Kept at another size first, so that this size is a new size of a kept sprite.
    Frame(read, [&] { renderer().DrawSprite(*sprite, {0, 0, 11, 11}, Color::White()); });
    // The counts below are relative to this one, as the 11x11 picture already takes a place in the
    // cache.
    const size_t kept = renderer().scaledSprites().size();
    // The same draw three times takes three paths: sampled without being kept, sampled and kept,
    // then copied from the kept picture. Their order matters, because each path depends on what
    // the frames before it left in the cache.
    const RgbImage sampled = Frame(read, draw);
    EXPECT_EQ(renderer().scaledSprites().size(), kept) << "the first sight of a size is drawn, not kept";
    const RgbImage keeping = Frame(read, draw);
    EXPECT_EQ(renderer().scaledSprites().size(), kept + 1) << "the second sight keeps it";
    const RgbImage copied = Frame(read, draw);
    ASSERT_FALSE(sampled.empty());
    // Equal byte for byte, with no tolerance: a size moving into the cache must not show as a
    // flicker on screen.
    EXPECT_TRUE(sampled.pixels == keeping.pixels);
    EXPECT_TRUE(sampled.pixels == copied.pixels);
    // The sprite left a mark (a case that draws nothing would prove nothing).
    const RgbImage bare = Frame(read, [] {});
    EXPECT_FALSE(bare.pixels == copied.pixels);
}

// World y points up, so off_the_left_and_top reaches from 1250 to 1370, past the screen's 1280,
// and from -30 to 90 across. The clip in the clipped case lies wholly inside the sprite and has
// odd sizes, so all four sides are cut.
INSTANTIATE_TEST_SUITE_P(Sprites, SpriteDrawingCases, ::testing::Values(
    DrawCase{"half_size", 64, 40, {100, 300, 32, 20}, Color::White(), {}},
    DrawCase{"three_times", 30, 20, {50, 600, 90, 60}, Color::White(), {}},
    DrawCase{"odd_scale", 37, 23, {13, 17, 211, 97}, Color::White(), {}},
    DrawCase{"off_the_left_and_top", 40, 40, {-30, 1250, 120, 120}, Color::White(), {}},
    DrawCase{"clipped", 50, 50, {200, 200, 300, 300}, Color::White(), Rect{260, 240, 101, 77}},
    DrawCase{"tinted", 40, 30, {300, 700, 160, 120}, Color{0.5f, 0.8f, 1, 1}, {}},
    DrawCase{"faded", 40, 30, {300, 700, 160, 120}, Color{1, 1, 1, 0.4f}, {}},
    DrawCase{"tinted_faded_clipped", 33, 41, {100, 100, 500, 520}, Color{0.3f, 1, 0.6f, 0.7f}, Rect{0, 0, 400, 400}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpriteDrawing, KnownValuesOfSamplingBlendingAndTint) {
    // 2x2 to one pixel: the mean, rounded down.
    std::vector<uint8_t> quad = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // The texels are red, green, blue and white. Each channel adds up to 255 + 255 = 510, and 510
    // / 4 = 127.5 is cut to 127.
    const SpriteRef mixed = Sprite::FromRgba(2, 2, std::move(quad), "quad");
    // Over black an alpha of 128 leaves 128/255 of each channel: 200 becomes 100, 100 becomes 50
    // and 50 becomes 25.
    const SpriteRef half = Solid(2, 2, 200, 100, 50, 128);
    const SpriteRef clear = Solid(2, 2, 200, 100, 50, 0);
    const SpriteRef white = Solid(2, 2, 255, 255, 255, 255);
    const RgbImage image = Frame({0, 1200, 40, 80}, [&] {
        // Covers the stripes of Frame, so that the blended values have a known black beneath them.
        renderer().FillRect({0, 1200, 40, 80}, Color::Black());
        renderer().DrawSprite(*mixed, {0, 1270, 1, 1}, Color::White());
        renderer().DrawSprite(*half, {10, 1270, 2, 2}, Color::White());
        renderer().DrawSprite(*clear, {20, 1270, 2, 2}, Color::White());
        renderer().DrawSprite(*white, {30, 1270, 2, 2}, Color{0.5f, 1, 0, 1});
    });
    ASSERT_FALSE(image.empty());
    // World y 1270 up to 1272 is rows 8 and 9 from the top of the screen.
    EXPECT_EQ(At(image, 0, 9), (std::vector<int>{127, 127, 127}));
    EXPECT_EQ(At(image, 10, 8), (std::vector<int>{100, 50, 25})) << "half alpha over black";
    EXPECT_EQ(At(image, 20, 8), (std::vector<int>{0, 0, 0})) << "clear pixels leave the background";
    // Half of 255 is 127.5 and comes out as 128: tinting rounds to the nearest value, while the
    // mean above is rounded down.
    EXPECT_EQ(At(image, 30, 8), (std::vector<int>{128, 255, 0})) << "the tint multiplies";
}

TEST_F(SpriteDrawing, AtHalfSizeEachPixelIsTheMeanOfItsTwoByTwoTexels) {
    // Opaque, so the drawn pixel is the sampled colour itself.
    std::vector<uint8_t> rgba(64 * 40 * 4);
    uint32_t s = 11;
    for (size_t i = 0; i < rgba.size(); ++i) {
        s = s * 1664525u + 1013904223u;
        rgba[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(s >> 24);
    }
    // Copied before the bytes are moved into the sprite, because the expected means are computed
    // from them later.
    const std::vector<uint8_t> texels = rgba;
    const SpriteRef sprite = Sprite::FromRgba(64, 40, std::move(rgba), "noise");
    // A sprite not seen before is kept at its first draw, so the first frame checks the sampling
    // and the second the copy from the kept picture.
    for (int frame = 0; frame < 2; ++frame) {
        const RgbImage image = Frame({100, 300, 32, 20}, [&] { renderer().DrawSprite(*sprite, {100, 300, 32, 20}, Color::White()); });
        ASSERT_EQ(image.width, 32);
        int wrong = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 32; ++x) {
                for (int k = 0; k < 3; ++k) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy) {
                        // For the pixel at x 1, y 0 this adds the texels in columns 2 and 3 of
                        // rows 0 and 1. The row length is 64 texels of 4 bytes, and k picks the
                        // channel.
                        for (int dx = 0; dx < 2; ++dx) sum += texels[((2 * y + dy) * 64 + 2 * x + dx) * 4 + k];
                    }
                    // Mismatches are counted, so a broken sampler gives one failure a frame
                    // instead of up to 32 * 20 * 3 = 1920. The integer division rounds down, as
                    // the renderer must.
                    wrong += image.At(x, y)[k] != sum / 4;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "frame " << frame;
    }
}

TEST_F(SpriteDrawing, AnOpaqueScreenSizedPictureCoversTheClearButOneWithAHoleDoesNot) {
    const SpriteRef opaque = Solid(4, 4, 10, 200, 30, 255);
    std::vector<uint8_t> holed(4 * 4 * 4, 255);
    holed[3] = 0;  // the top-left texel is transparent
    const SpriteRef withHole = Sprite::FromRgba(4, 4, std::move(holed), "holed");
    // Repeated so that the answer holds for the first draw and also once the scaled pictures are
    // kept.
    for (int frame = 0; frame < 3; ++frame) {
        renderer().BeginFrame(Color::Red());
        renderer().DrawSprite(*opaque, {0, 0, 720, 1280}, Color::White());
        const auto covered = renderer().ReadPixels({0, 0, 720, 1280});
        ASSERT_TRUE(covered.has_value());
        // Opposite corners are checked, where a sprite that stopped short of the edge would let
        // the red through.
        EXPECT_EQ(At(*covered, 0, 0), (std::vector<int>{10, 200, 30}));
        EXPECT_EQ(At(*covered, 719, 1279), (std::vector<int>{10, 200, 30}));

        // The hole makes the clear visible, so the renderer may not leave it out on the ground
        // that the sprite fills the screen.
        renderer().BeginFrame(Color::Red());
        renderer().DrawSprite(*withHole, {0, 0, 720, 1280}, Color::White());
        const auto holedFrame = renderer().ReadPixels({0, 0, 720, 1280});
        ASSERT_TRUE(holedFrame.has_value());
        // Each texel covers 180x320 pixels. The screen's corner lies at the outer end of the
        // transparent one, away from its neighbours, so the red arrives unmixed.
        EXPECT_EQ(At(*holedFrame, 0, 0), (std::vector<int>{255, 0, 0})) << "the clear shows through, frame " << frame;
        EXPECT_EQ(At(*holedFrame, 719, 1279), (std::vector<int>{255, 255, 255}));
    }
}

TEST_F(SpriteDrawing, AScaleAnimationKeepsNoPictureOfItsPassingSizes) {
    const SpriteRef popup = Patterned(60, 80, 3);
    for (int frame = 0; frame < 40; ++frame) {
        renderer().BeginFrame(Color::Black());
        // Runs from 0.6 to 0.99, so the width grows from 360 to 594 by about 6 a frame and no size
        // comes twice.
        const float scale = 0.6f + 0.01f * static_cast<float>(frame);
        renderer().DrawSprite(*popup, {100, 100, 600 * scale, 800 * scale}, Color::White());
    }
    // The first size (a sprite not yet kept) and nothing for the 39 after it.
    EXPECT_EQ(renderer().scaledSprites().size(), 1u);
}

TEST_F(SpriteDrawing, APictureNotDrawnForAWhileIsDroppedAndResizingDropsAll) {
    const SpriteRef kept = Patterned(20, 20, 5);
    const SpriteRef gone = Patterned(20, 20, 6);
    renderer().BeginFrame(Color::Black());
    // Drawn this once and then left idle, while the other sprite is drawn in each frame of the
    // loop and so stays fresh.
    renderer().DrawSprite(*gone, {0, 0, 40, 40}, Color::White());
    // The loop goes 120 frames past the idle limit, so the drop needn't fall on one exact frame.
    for (uint64_t frame = 0; frame < ScaledSpriteCache::kIdleFrames + 120; ++frame) {
        renderer().BeginFrame(Color::Black());
        renderer().DrawSprite(*kept, {0, 0, 40, 40}, Color::White());
    }
    EXPECT_EQ(renderer().scaledSprites().size(), 1u);
    const size_t bytes = renderer().scaledSprites().bytes();
    // A lower bound of five bytes for each of the 40 * 40 pixels, 8000 in all, so a cache that
    // uses more still passes.
    EXPECT_GE(bytes, 40u * 40u * 5u);

    renderer().Resize(360, 640);
    EXPECT_EQ(renderer().scaledSprites().size(), 0u);
    // The byte total must fall to zero along with the count; a remainder here would mean that the
    // two are no longer kept in step.
    EXPECT_EQ(renderer().scaledSprites().bytes(), 0u);
}

} // namespace
} // namespace SceneTest
