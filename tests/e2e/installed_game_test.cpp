// The installed game, run by tests/packaging/install_test.sh from a copy of
// its install prefix: it must find its data beside itself and play a stage.
// Skipped in the ordinary run, where there is no installed copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/ingame_play.h"

namespace E2E {
namespace {

TEST(InstalledGame, PlaysAStageToItsEndAndQuits) {
    const char* binary = std::getenv("WORDLACE_E2E_BINARY");
    const char* data = std::getenv("WORDLACE_E2E_INSTALLED_DATA");
    if (!binary || !data) GTEST_SKIP() << "only run by the install test";

    const std::vector<char> letters = ReadLetters("season1_5x5_1", data);
    ASSERT_FALSE(letters.empty()) << "no level 5x5_1 under " << data;
    DriverProcess app({"--stage", "5x5_1", "--language", "en"});
    ASSERT_TRUE(app.running());
    ASSERT_EQ(app.Ask("wait 0.5"), "ok");
    bool cleared = false;
    for (int guard = 0; guard < 40 && !cleared; ++guard) {
        const std::vector<int> open = ReadOpenCells(app, "m_5x5");
        for (int cell : open) ASSERT_EQ(app.Ask(std::string("key ") + letters[static_cast<size_t>(cell)]), "ok");
        ASSERT_EQ(app.Ask("wait 1.6"), "ok");
        cleared = app.Log().find("Stage clear: 5x5_1") != std::string::npos;
    }
    EXPECT_TRUE(cleared) << app.Log();
    EXPECT_EQ(app.Quit(), 0);
    // Nothing was read from outside the installed copy.
    EXPECT_EQ(app.Log().find("Cannot read resource"), std::string::npos) << app.Log();
}

} // namespace
} // namespace E2E
