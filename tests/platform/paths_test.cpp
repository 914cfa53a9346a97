/*
 * Checks which directories the program uses for data, cache, state and configuration. Each comes
 * from its XDG variable, or from a default under HOME, and an override can replace the first
 * three. The environment and the override belong to the whole process, so the fixture sets a known
 * state before each test.
 */
#include "platform/paths.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Platform::Paths;

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Removes whatever the user's session has set, so that the results depend on HOME alone.
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"})
            unsetenv(variable);
        setenv("HOME", "/home/player", 1);
    }
    void TearDown() override { Paths::SetDataDirOverride(""); }
};

TEST_F(PathsTest, XdgDefaultsUnderHome) {
    EXPECT_EQ(Paths::DataDir(), "/home/player/.local/share/wordlace");
    EXPECT_EQ(Paths::CacheDir(), "/home/player/.cache/wordlace");
    EXPECT_EQ(Paths::StateDir(), "/home/player/.local/state/wordlace");
    EXPECT_EQ(Paths::ConfigDir(), "/home/player/.config/wordlace");
    EXPECT_EQ(Paths::PrefsFile(), "/home/player/.local/share/wordlace/prefs.sqlite");
}

TEST_F(PathsTest, AbsoluteXdgVariablesWinAndRelativeOnesAreIgnored) {
    setenv("XDG_DATA_HOME", "/data", 1);
    // A relative value is treated as unset, so the cache goes to its default under HOME.
    setenv("XDG_CACHE_HOME", "relative/cache", 1);
    EXPECT_EQ(Paths::DataDir(), "/data/wordlace");
    EXPECT_EQ(Paths::CacheDir(), "/home/player/.cache/wordlace");
}

TEST_F(PathsTest, DataDirOverrideHoldsDataCacheAndState) {
    setenv("XDG_DATA_HOME", "/data", 1);
    // The override is used as it stands, without a wordlace part, and takes precedence over
    // XDG_DATA_HOME. Cache and state move to subdirectories of it, while the configuration stays
    // where it was.
    Paths::SetDataDirOverride("/tmp/run");
    EXPECT_EQ(Paths::DataDir(), "/tmp/run");
    EXPECT_EQ(Paths::PrefsFile(), "/tmp/run/prefs.sqlite");
    EXPECT_EQ(Paths::CacheDir(), "/tmp/run/cache");
    EXPECT_EQ(Paths::StateDir(), "/tmp/run/state");
    EXPECT_EQ(Paths::ConfigDir(), "/home/player/.config/wordlace");
    // An empty string removes the override, and the XDG variable counts again.
    Paths::SetDataDirOverride("");
    EXPECT_EQ(Paths::DataDir(), "/data/wordlace");
}

TEST_F(PathsTest, EnsureDirCreatesParentsAndReportsFailure) {
    PlatformTest::TempDir dir;
    EXPECT_TRUE(Paths::EnsureDir(dir.File("a/b/c")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("a/b/c")));
    PlatformTest::WriteAll(dir.File("file"), "x");
    PlatformTest::LogRecorder log;
    // The parent is a regular file, so no directory can be made below it.
    EXPECT_FALSE(Paths::EnsureDir(dir.File("file/sub")));
    EXPECT_EQ(log.Count(Platform::LogType::Error), 1u);
}

} // namespace
