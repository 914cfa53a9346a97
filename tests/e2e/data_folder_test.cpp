// The data folder as the player meets it, through the real binary: a second
// start on the folder of a running game asks that game to show its window and
// leaves, and a folder that cannot be used is said on screen while play goes
// on without a store on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/driver_process.h"

namespace E2E {
namespace {

TEST(DataFolder, ASecondStartShowsTheRunningGameAndLeaves) {
    DriverProcess first;
    ASSERT_TRUE(first.running());
    ASSERT_EQ(first.Ask("pref set Wordlace.Cash int 1234"), "ok");

    const RunResult second = RunWordlace({"--headless", "--script", "-", "--data-dir", first.dataDir()}, "quit\n");
    EXPECT_EQ(second.status, 0);
    EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
    EXPECT_EQ(second.out, "") << "the second start runs no script";

    ASSERT_EQ(first.Ask("frames 2"), "ok");
    EXPECT_NE(first.Log().find("another start of the game on this data folder"), std::string::npos);
    EXPECT_EQ(first.Ask("pref get Wordlace.Cash"), "1234") << "the first game plays on, on its own store";
    EXPECT_EQ(first.Quit(), 0);

    // Once it has left, the folder is free again.
    const RunResult third = RunWordlace({"--headless", "--script", "-", "--data-dir", first.dataDir()},
                                        "pref get Wordlace.Cash\nquit\n");
    EXPECT_EQ(third.status, 0) << third.err;
    EXPECT_EQ(third.out.substr(0, 5), "1234\n");
}

TEST(DataFolder, AnUnusableFolderIsSaidOnScreenAndPlayGoesOn) {
    // A file where the folder should be: nothing can be kept in it.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "wordlace-not-a-folder";
    { std::ofstream(file) << "not a folder\n"; }
    DriverProcess app({}, file.string());
    ASSERT_TRUE(app.running());
    ASSERT_EQ(app.Ask("frames 10"), "ok");
    EXPECT_EQ(app.Ask("active Popup_Alert"), "true");
    EXPECT_EQ(app.Ask("text Popup_Alert/m_Title"), "\"진행 상황이 저장되지 않아요\"");
    ASSERT_EQ(app.Ask("tap Popup_Alert/OnOk"), "ok");
    ASSERT_EQ(app.Ask("frames 30"), "ok");
    EXPECT_EQ(app.Ask("tap OnPlay"), "ok") << "play goes on";
    EXPECT_EQ(app.Quit(), 0);
    std::filesystem::remove(file);
}

} // namespace
} // namespace E2E
