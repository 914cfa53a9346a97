// Pictures of a 5x5, a 9x9 and a 10x10 stage mid-play, in Korean (every
// start) and in English (--language en): at the start with two letters
// entered under the mission banner, and with a word solved and two letters
// of the next one entered. They are written to
// <build>/ingame-shots/ for people to look at; the test checks that each is
// the full screen, shows solved cells and the current word, and that the
// two languages differ where the banner's text is.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <cstdint>
#include <cstring>
#include <string>

#include "e2e/ingame_play.h"
#include "platform/capture.h"

namespace E2E {
namespace {

struct ShotCase {
    const char* stage;
    const char* board;
};

size_t PixelsNear(const Platform::RgbImage& image, int r, int g, int b, int x0, int y0, int x1, int y1) {
    size_t n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = image.At(x, y);
            n += std::abs(p[0] - r) < 8 && std::abs(p[1] - g) < 8 && std::abs(p[2] - b) < 8;
        }
    }
    return n;
}

struct Shots {
    Platform::RgbImage start;  // two letters of the first word, the mission banner over the tabs
    Platform::RgbImage play;   // the first word solved, two letters of the next
};

// Types letters of the open cells: all of them, or the first `count`.
bool Type(DriverProcess& app, const ShotCase& c, const std::vector<char>& letters, size_t count) {
    const std::vector<int> open = ReadOpenCells(app, c.board);
    for (size_t i = 0; i < open.size() && i < count; ++i) {
        if (app.Ask(std::string("key ") + letters[static_cast<size_t>(open[i])]) != "ok") return false;
    }
    return !open.empty();
}

// Both pictures of a stage in a language; nothing when a step fails.
std::optional<Shots> Shoot(const ShotCase& c, const std::string& language, const std::string& prefix) {
    std::vector<std::string> args{"--stage", c.stage};
    if (!language.empty()) args.insert(args.end(), {"--language", language});
    DriverProcess app(args);
    if (!app.running() || app.Ask("frames 2") != "ok") return std::nullopt;
    const std::vector<char> letters = ReadLetters(std::string("season1_") + c.stage);
    // The banner holds from 0.8 s to 2.3 s after the stage starts.
    if (!Type(app, c, letters, 2) || app.Ask("wait 1.0") != "ok") return std::nullopt;
    if (app.Ask("shot " + prefix + "-start.png") != "ok") return std::nullopt;
    while (app.Ask("active m_RevertBtnObj") == "true") app.Ask("tap Undo");
    if (!Type(app, c, letters, SIZE_MAX) || app.Ask("wait 1.4") != "ok") return std::nullopt;
    if (!Type(app, c, letters, 2) || app.Ask("shot " + prefix + "-play.png") != "ok") return std::nullopt;
    app.Quit();
    auto start = Platform::ReadPng(prefix + "-start.png");
    auto play = Platform::ReadPng(prefix + "-play.png");
    if (!start || !play) return std::nullopt;
    return Shots{std::move(*start), std::move(*play)};
}

TEST(InGameScreens, MidPlayPicturesInKoreanAndEnglish) {
    const std::string dir = std::string(WORDLACE_BUILD_DIR) + "/ingame-shots";
    std::filesystem::create_directories(dir);
    const ShotCase cases[] = {{"5x5_1", "m_5x5"}, {"9x9_7", "m_9x9"}, {"10x10_3", "m_10x10"}};
    for (const ShotCase& c : cases) {
        SCOPED_TRACE(c.stage);
        const auto ko = Shoot(c, "", dir + "/" + c.stage + "-ko");
        const auto en = Shoot(c, "en", dir + "/" + c.stage + "-en");
        ASSERT_TRUE(ko && en);
        for (const Shots* shots : {&*ko, &*en}) {
            for (const Platform::RgbImage* shot : {&shots->start, &shots->play}) {
                ASSERT_EQ(shot->width, 720);
                ASSERT_EQ(shot->height, 1280);
                // The open cells of the current word (yellow) on the board.
                EXPECT_GT(PixelsNear(*shot, 255, 224, 138, 20, 210, 700, 890), 1000u);
            }
            // Solved cells (green).
            EXPECT_GT(PixelsNear(shots->play, 39, 128, 64, 20, 210, 700, 890), 2000u);
        }
        // The banner (over the tabs) holds the only words of the screen in the player's language.
        size_t differing = 0;
        for (int y = 110; y < 200; ++y) {
            for (int x = 80; x < 640; ++x) differing += std::memcmp(ko->start.At(x, y), en->start.At(x, y), 3) != 0;
        }
        EXPECT_GT(differing, 500u) << "the banner reads the same in both languages";
    }
}

} // namespace
} // namespace E2E
