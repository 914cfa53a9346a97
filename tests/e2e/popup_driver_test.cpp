// Popups through the automation driver on the popup test scene: opening an
// alert and a confirm, tapping their buttons, the back key closing the top
// popup, the sounds played, and pictures of both popups in Korean and Thai.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/driver_process.h"
#include "platform/capture.h"

namespace E2E {
namespace {

class PopupDriver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.running());
        // The tables load over the first frames.
        ASSERT_EQ(app.Ask("frames 5"), "ok");
    }
    DriverProcess app{{"--scene", "popup_test"}};
};

TEST_F(PopupDriver, AlertOpensClosesOnOkAndBlocksWhatIsBeneath) {
    ExpectConversation(app, {
        {"played", "[]"},
        {"active Popup_Alert", "false"},
        {"tap OnShowAlert", "ok"},
        {"active Popup_Alert", "true"},
        {"text Popup_Alert/m_Title", "\"진행 상황 복원\""},
        {"text m_Label_BtnOK", "\"확인\""},
        {"active m_Blocker", "true"},
        // Under the alert: the tap lands on the blocker.
        {"tap OnShowConfirm", "ok"},
        {"active Popup_Confirm", "false"},
        {"tap OnOk", "ok"},
        {"text m_Status", "\"alert: ok\""},
        {"wait 0.4", "ok"},
        {"active Popup_Alert", "false"},
        {"active m_Blocker", "false"},
        {"played", R"(["sfx/DM-CGS-31","sfx/guiro_1","sfx/drum_2"])"},
    });
    EXPECT_EQ(app.Quit(), 0);
}

TEST_F(PopupDriver, BackKeyClosesTheTopPopupFirst) {
    ExpectConversation(app, {
        {"tap OnShowConfirm", "ok"},
        {"text OnRight/m_Label_BtnRight", "\"불러오기\""},
        // Right opens the alert above the confirm.
        {"tap OnRight", "ok"},
        {"text m_Status", "\"confirm: right\""},
        {"active Popup_Alert", "true"},
        {"key back", "ok"},
        {"wait 0.4", "ok"},
        {"active Popup_Alert", "false"},
        {"active Popup_Confirm", "true"},
        {"text m_Status", "\"alert: close\""},
        {"key back", "ok"},
        {"wait 0.4", "ok"},
        {"active Popup_Confirm", "false"},
        {"text m_Status", "\"confirm: close\""},
        // Nothing open: the key does nothing here.
        {"key back", "ok"},
        {"played", R"(["sfx/DM-CGS-31","sfx/guiro_1","sfx/DM-CGS-31","sfx/guiro_1","sfx/drum_2","sfx/drum_2"])"},
    });
}

TEST_F(PopupDriver, LeftCancelsTheConfirmThroughItsClose) {
    ExpectConversation(app, {
        {"tap OnShowConfirm", "ok"},
        {"wait 0.4", "ok"},
        {"tap OnLeft", "ok"},
        {"wait 0.4", "ok"},
        {"active Popup_Confirm", "false"},
        {"text m_Status", "\"confirm: close\""},
        {"played", R"(["sfx/DM-CGS-31","sfx/guiro_1","sfx/DM-CGS-31","sfx/drum_2"])"},
    });
}

// Pictures for a person to look at (kept in the build tree), with the checks
// a test can make: the frame's orange title band is there and undistorted in
// colour, and text is drawn in the contents.
struct Shot {
    const char* language;  // button of the test scene
    const char* popup;     // button that opens it
    const char* file;
};

TEST_F(PopupDriver, PicturesOfAnAlertAndAConfirmInKoreanAndThai) {
    const std::filesystem::path dir = std::filesystem::path(WORDLACE_BUILD_DIR) / "popup-shots";
    std::filesystem::create_directories(dir);
    for (const Shot& shot : {Shot{"OnKorean", "OnShowAlert", "alert_ko.png"}, Shot{"OnKorean", "OnShowConfirm", "confirm_ko.png"},
                             Shot{"OnThai", "OnShowAlert", "alert_th.png"}, Shot{"OnThai", "OnShowConfirm", "confirm_th.png"}}) {
        SCOPED_TRACE(shot.file);
        const std::string file = (dir / shot.file).string();
        ExpectConversation(app, {
            {std::string("tap ") + shot.language, "ok"},
            {std::string("tap ") + shot.popup, "ok"},
            {"wait 0.5", "ok"},
            {"shot " + file, "ok"},
            {"key back", "ok"},
            {"wait 0.5", "ok"},
        });
        const auto image = Platform::ReadPng(file);
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->width, 720);
        ASSERT_EQ(image->height, 1280);
        // The popup is 600 x 460 at the centre: its title band starts 10 px below its top.
        const uint8_t* band = image->At(120, 640 - 230 + 60);
        EXPECT_NEAR(band[0], 0xC2, 8);
        EXPECT_NEAR(band[1], 0x56, 8);
        EXPECT_NEAR(band[2], 0x1A, 8);
        // Contents: dark brown text pixels on the light panel.
        int ink = 0;
        for (int y = 640 - 230 + 140; y < 640 - 230 + 310; ++y) {
            for (int x = 80; x < 640; ++x) ink += image->At(x, y)[0] < 0x90;
        }
        EXPECT_GT(ink, 1500);
    }
}

} // namespace
} // namespace E2E
