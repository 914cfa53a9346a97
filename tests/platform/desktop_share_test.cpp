// Sharing on the desktop: the picture lands as a PNG in the pictures folder
// and the text on the clipboard; a picture that cannot be written shares nothing.
#include "platform/desktop_share.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/capture.h"
#include "platform/headless/headless_backend.h"
#include "platform/local_clock.h"
#include "platform/paths.h"
#include "platform/test_support.h"

namespace {

using Platform::Clipboard;
using Platform::DesktopShareSheet;
using Platform::Paths;
using Platform::RgbImage;

class DesktopShareTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend_ = Platform::HeadlessBackend::Create(90, 160);
        ASSERT_NE(backend_, nullptr);
        Paths::SetDataDirOverride(dir_.path());
        // The file name is made from this time: 2026-12-24 21:05:09 becomes 20261224-210509. A
        // fixed clock makes the whole path predictable.
        Platform::LocalClock::SetNow({2026, 12, 24, 21, 5, 9}, true);
        picture_.width = 4;
        picture_.height = 2;
        // Three bytes for each pixel, 4 * 2 * 3 = 24 in all, black to begin with.
        picture_.pixels.assign(4 * 2 * 3, 0);
        picture_.pixels[0] = 255; // the top left pixel red
    }
    void TearDown() override {
        Platform::LocalClock::UseSystemTime();
        Paths::SetDataDirOverride("");
        backend_.reset();
    }

    PlatformTest::TempDir dir_;
    std::unique_ptr<Platform::HeadlessBackend> backend_;
    RgbImage picture_;
    DesktopShareSheet sheet_;
};

TEST_F(DesktopShareTest, SavesThePictureAndPutsTheTextOnTheClipboard) {
    const Platform::ShareResult result = sheet_.Share("Solved it!\nhttps://example.invalid/app", "com.kakao.talk", &picture_);
    ASSERT_TRUE(result.shared);
    EXPECT_EQ(result.picturePath, dir_.path() + "/pictures/wordlace-20261224-210509.png");
    EXPECT_EQ(Clipboard::GetText(), "Solved it!\nhttps://example.invalid/app");
    // Reading the file back shows that a real PNG was written, with the size and pixels of
    // picture_.
    const auto saved = Platform::ReadPng(result.picturePath);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width, 4);
    EXPECT_EQ(saved->height, 2);
    EXPECT_EQ(saved->At(0, 0)[0], 255);
    // The neighbour of the red pixel is black, so a picture that was mirrored or filled with one
    // colour would fail here.
    EXPECT_EQ(saved->At(1, 0)[0], 0);
}

TEST_F(DesktopShareTest, ASecondShareInTheSameSecondKeepsTheFirstPicture) {
    const auto first = sheet_.Share("a", "", &picture_);
    const auto second = sheet_.Share("b", "", &picture_);
    ASSERT_TRUE(first.shared && second.shared);
    // The clock stands still, so both shares ask for the same name; the second gets "-2" before
    // the extension instead of overwriting the first.
    EXPECT_EQ(second.picturePath, dir_.path() + "/pictures/wordlace-20261224-210509-2.png");
    EXPECT_TRUE(std::filesystem::exists(first.picturePath));
}

TEST_F(DesktopShareTest, AnUnwritablePicturesFolderSharesNothing) {
    // A file where the folder should be: no user can write there, root included.
    PlatformTest::WriteAll(dir_.File("pictures"), "not a folder");
    PlatformTest::LogRecorder log;
    // A known text, so that an untouched clipboard can be told from one that was changed. The
    // picture has to be written before the text is set for this to hold.
    Clipboard::SetText("before");
    const auto result = sheet_.Share("after", "", &picture_);
    EXPECT_FALSE(result.shared);
    EXPECT_TRUE(result.picturePath.empty());
    EXPECT_EQ(Clipboard::GetText(), "before");
    EXPECT_GE(log.Count(Platform::LogType::Error), 1u);
}

TEST(PicturesDir, FollowsTheUserDirsOfTheDesktop) {
    PlatformTest::TempDir home;
    std::filesystem::create_directories(home.File(".config"));
    PlatformTest::WriteAll(home.File(".config/user-dirs.dirs"),
                           "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    // Copied into a string, because the pointer from getenv may no longer be valid after the
    // setenv below.
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.path().c_str(), 1);
    // Either variable, if set by the desktop running the tests, could lead the lookup away from
    // the file written above.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_PICTURES_DIR");
    // $HOME inside the file is replaced by the home folder, and the game's own folder is added to
    // the result.
    EXPECT_EQ(Paths::PicturesDir(), home.path() + "/Bilder/Wordlace");
    std::filesystem::remove(home.File(".config/user-dirs.dirs"));
    // Without the user-dirs file the folder falls back to Pictures under the home folder.
    EXPECT_EQ(Paths::PicturesDir(), home.path() + "/Pictures/Wordlace");
    setenv("XDG_PICTURES_DIR", "/srv/shots", 1);
    // XDG_PICTURES_DIR in the environment is used instead of that fallback, again with the game's
    // folder added.
    EXPECT_EQ(Paths::PicturesDir(), "/srv/shots/Wordlace");
    unsetenv("XDG_PICTURES_DIR");
    setenv("HOME", oldHome.c_str(), 1);
}

} // namespace
