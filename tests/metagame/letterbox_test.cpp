// On a window wider or taller than 9:16 the game's screens stay inside the
// centred 720x1280 area: the bars beside or above it are left black, on the
// title and in a stage, with a popup open or not.
#include <gtest/gtest.h>

#include <string>

#include "metagame/title_test_support.h"
#include "platform/capture.h"

namespace TitleTest {
namespace {

struct WindowCase {
    const char* name;
    int width, height;
    Platform::RectInt bars[2];  // screen pixels that lie outside the game area
};

class Letterbox : public TitleFixture, public ::testing::WithParamInterface<WindowCase> {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        UseScreen(GetParam().width, GetParam().height);
        StartTitle();
    }

    // Pixels of the bars that are not black.
    size_t Drawn() {
        Frames(2);
        size_t n = 0;
        for (const Platform::RectInt& bar : GetParam().bars) {
            const auto image = Platform::Capture::ScreenRect(bar);
            EXPECT_TRUE(image);
            if (!image) continue;
            for (int y = 0; y < image->height; ++y) {
                for (int x = 0; x < image->width; ++x) {
                    const uint8_t* p = image->At(x, y);
                    n += (p[0] | p[1] | p[2]) != 0;
                }
            }
        }
        return n;
    }
};

TEST_P(Letterbox, NothingIsDrawnOutsideTheGameArea) {
    EXPECT_EQ(Drawn(), 0u) << "title";
    UIController::PlayIngame();
    Frames(60);
    EXPECT_EQ(Drawn(), 0u) << "in a stage";
    InGame::UIController::singleton->OnExit();
    Frames(30);
    EXPECT_EQ(Drawn(), 0u) << "with the exit question open";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Letterbox,
    ::testing::Values(WindowCase{"wide", 1000, 1280, {{0, 0, 138, 1280}, {862, 0, 138, 1280}}},
                      WindowCase{"tall", 720, 1600, {{0, 0, 720, 158}, {0, 1442, 720, 158}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace TitleTest
