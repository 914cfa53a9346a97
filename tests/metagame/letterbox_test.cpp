// On a window wider or taller than 9:16 the game's screens stay inside the
// centred 720x1280 area: the bars beside or above it are left black, on the
// title and in a stage, with a popup open or not.
#include <gtest/gtest.h>

#include <string>

#include "metagame/title_test_support.h"
#include "platform/capture.h"
#include "platform/scene.h"
#include "puzzle/ingame_ui_controller.h"
#include "ui/popup_alert.h"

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

// On a window wide enough for the clue lists, a popup dims them with the game:
// the dimming covers the whole window, the lists included; on the title (no
// lists, black bars) it stays the game's size.
TEST_F(TitleFixture, APopupDimsTheClueListsBesideTheGame) {
    UseScreen(1600, 1000);
    StartTitle();
    auto covers = [](const Platform::Node* blocker, const char* name) {
        const Platform::Node* panel = Named(name);
        if (!panel || !panel->activeInHierarchy()) return false;
        const Platform::Rect dim = blocker->WorldRect(), r = panel->WorldRect();
        return dim.Contains({r.x, r.y}) && dim.Contains(r.max());
    };
    UIController::PlayIngame();
    Frames(60);
    ASSERT_TRUE(Active("m_AcrossPanel"));
    InGame::UIController::singleton->OnExit();
    Frames(30);
    const Platform::Node* blocker = PopupManager::singleton->m_Blocker;
    ASSERT_TRUE(blocker->activeInHierarchy());
    EXPECT_TRUE(covers(blocker, "m_AcrossPanel"));
    EXPECT_TRUE(covers(blocker, "m_DownPanel"));

    CloseAllPopups();
    UIController::ShowTitle();
    Frames(5);
    PopupManager::ShowPopup<PopupAlert>();
    Frames(30);
    EXPECT_FALSE(Active("m_AcrossPanel"));
    EXPECT_LE(blocker->WorldRect().width, Platform::Scene::kDesignWidth + 0.5f) << "the title's bars stay black";
}

} // namespace
} // namespace TitleTest
