// Pictures loaded from resources: one picture per path while it is held,
// the size known at once and the pixels decoded when first drawn, and broken
// files (missing, not a picture, absurd size, damaged data) as logged errors
// with a safe result.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/renderer.h"
#include "platform/resources.h"
#include "platform/sprite.h"
#include "scene/scene_test_support.h"

namespace SceneTest {
namespace {

class SpriteLoading : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        savedRoots_ = Resources::Roots();
        Resources::SetRoots({std::string(WORDLACE_FIXTURES) + "/scene/pictures"});
    }
    void TearDown() override {
        Resources::SetRoots(savedRoots_);
        SceneFixture::TearDown();
    }
    // The sprite drawn 1:1 at the screen's top-left corner over black; rows top first.
    RgbImage Drawn(const Sprite& sprite) {
        Renderer& renderer = backend_->renderer();
        renderer.BeginFrame(Color::Black());
        const float w = static_cast<float>(sprite.width()), h = static_cast<float>(sprite.height());
        renderer.DrawSprite(sprite, {0, 1280 - h, w, h}, Color::White());
        auto image = renderer.ReadPixels({0, 1280 - sprite.height(), sprite.width(), sprite.height()});
        return image ? *image : RgbImage{};
    }
    static size_t ErrorsNaming(const PlatformTest::LogRecorder& log, const std::string& name) {
        size_t n = 0;
        for (const auto& line : log.lines) n += line.type == LogType::Error && line.message.find(name) != std::string::npos;
        return n;
    }

    std::vector<std::string> savedRoots_;
};

TEST_F(SpriteLoading, APathHeldTwiceIsOnePictureAndItsPixelsAreThoseOfTheFile) {
    PlatformTest::LogRecorder log;
    SpriteRef first = Sprite::Load("texture/good");
    SpriteRef second = Sprite::Load("texture/good");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first->width(), 4);
    EXPECT_EQ(first->height(), 2);
    const RgbImage image = Drawn(*first);
    ASSERT_EQ(image.width, 4);
    const std::vector<uint8_t> expected = {
        255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0,     // red, green, blue, transparent (black shows)
        255, 255, 255, 0, 0, 0, 128, 128, 128, 255, 255, 0};  // white, black at half alpha, grey, yellow
    EXPECT_EQ(image.pixels, expected);
    EXPECT_EQ(log.Count(LogType::Error), 0u);

    // Let go by everything, the next load reads the file again.
    const uint64_t id = first->id();
    first.reset();
    second.reset();
    SpriteRef again = Sprite::Load("texture/good");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->id(), id);
}

TEST_F(SpriteLoading, OtherResourceRootsAreOtherPictures) {
    SpriteRef fixture = Sprite::Load("texture/good");
    ASSERT_NE(fixture, nullptr);
    Resources::SetRoots(savedRoots_);
    PlatformTest::LogRecorder log;
    EXPECT_EQ(Sprite::Load("texture/good"), nullptr) << "the game's assets have no texture/good";
    EXPECT_EQ(ErrorsNaming(log, "texture/good"), 1u);
}

struct BrokenPicture {
    const char* name;
    const char* path;
};
void PrintTo(const BrokenPicture& c, std::ostream* os) { *os << c.name; }

class BrokenPictures : public SpriteLoading, public ::testing::WithParamInterface<BrokenPicture> {};

TEST_P(BrokenPictures, AreNoPictureAndAnErrorNamingThePath) {
    PlatformTest::LogRecorder log;
    EXPECT_EQ(Sprite::Load(GetParam().path), nullptr);
    const size_t errors = ErrorsNaming(log, GetParam().path);
    EXPECT_GE(errors, 1u);
    // Asked again: the same answer and the same errors, nothing remembered from the first try.
    EXPECT_EQ(Sprite::Load(GetParam().path), nullptr);
    EXPECT_EQ(ErrorsNaming(log, GetParam().path), 2 * errors);
}

INSTANTIATE_TEST_SUITE_P(Sprites, BrokenPictures, ::testing::Values(
    BrokenPicture{"missing", "texture/no_such_picture"},
    BrokenPicture{"not_a_picture", "texture/not_picture"},
    BrokenPicture{"absurd_size", "texture/huge"},
    // Pictures ship as PNG (or JPEG); the image library's other decoders never see a file.
    BrokenPicture{"another_format", "texture/vector"},
    BrokenPicture{"outside_the_assets", "../texture/good"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpriteLoading, DamagedPixelDataIsFoundWhenFirstDrawnAndDrawsNothing) {
    PlatformTest::LogRecorder log;
    SpriteRef damaged = Sprite::Load("texture/damaged");
    ASSERT_NE(damaged, nullptr) << "the header is sound: the size is known before decoding";
    EXPECT_EQ(damaged->width(), 4);
    EXPECT_EQ(log.Count(LogType::Error), 0u) << "nothing is decoded until drawn";
    const RgbImage first = Drawn(*damaged);
    EXPECT_EQ(first.pixels, std::vector<uint8_t>(4 * 2 * 3, 0)) << "transparent: the background shows";
    EXPECT_EQ(ErrorsNaming(log, "texture/damaged"), 2u);  // the decoder's reason, then the fallback
    Drawn(*damaged);
    EXPECT_EQ(ErrorsNaming(log, "texture/damaged"), 2u) << "decoded once, failed once";
}

} // namespace
} // namespace SceneTest
