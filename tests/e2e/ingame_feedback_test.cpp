// What a player sees and hears of a judged word, a hint and a button tap on
// the in-game screen, through the real binary: the result pictures lie over
// the board, a hint is spent only on an open cell, and a tap gives one click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/ingame_play.h"
#include "platform/capture.h"
#include "platform/json.h"

namespace E2E {
namespace {

constexpr const char* kBoard = "m_5x5";
constexpr const char* kButtonSound = "sfx/DM-CGS-31";

// The 260x260 result picture's square over the board's centre (720x1280 shots).
constexpr int kCentreX0 = 230, kCentreY0 = 422, kCentreX1 = 490, kCentreY1 = 682;

size_t PixelsThatDiffer(const Platform::RgbImage& a, const Platform::RgbImage& b) {
    size_t n = 0;
    for (int y = kCentreY0; y < kCentreY1; ++y) {
        for (int x = kCentreX0; x < kCentreX1; ++x) n += std::memcmp(a.At(x, y), b.At(x, y), 3) != 0;
    }
    return n;
}

class InGameFeedback : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_unique<DriverProcess>(std::vector<std::string>{"--stage", "5x5_1", "--language", "en"});
        ASSERT_TRUE(app_->running());
        ASSERT_EQ(Ask("frames 2"), "ok");
        letters_ = ReadLetters("season1_5x5_1");
        ASSERT_FALSE(letters_.empty());
        dir_ = std::filesystem::path(WORDLACE_BUILD_DIR) / "feedback-shots";
        std::filesystem::create_directories(dir_);
    }

    std::string Ask(const std::string& command) { return app_->Ask(command); }

    Platform::RgbImage Shot(const std::string& name) {
        const std::string path = (dir_ / (name + ".png")).string();
        EXPECT_EQ(Ask("shot " + path), "ok");
        auto image = Platform::ReadPng(path);
        EXPECT_TRUE(image) << path;
        return image ? std::move(*image) : Platform::RgbImage{};
    }

    // Types the current word; with wrongLast its last letter is another of the word's letters.
    void TypeWord(bool wrongLast) {
        const std::vector<int> open = ReadOpenCells(*app_, kBoard);
        ASSERT_GE(open.size(), 2u);
        for (size_t i = 0; i < open.size(); ++i) {
            char letter = letters_[static_cast<size_t>(open[i])];
            if (wrongLast && i + 1 == open.size()) {
                for (int cell : open) {
                    if (letters_[static_cast<size_t>(cell)] != letter) {
                        letter = letters_[static_cast<size_t>(cell)];
                        break;
                    }
                }
                ASSERT_NE(letter, letters_[static_cast<size_t>(open[i])]) << "a word of one letter repeated";
            }
            ASSERT_EQ(Ask(std::string("key ") + letter), "ok");
        }
    }

    std::vector<std::string> Played() {
        std::vector<std::string> played;
        if (const auto list = Platform::ParseJson(Ask("played"))) {
            for (const auto& e : *list) played.push_back(e);
        }
        return played;
    }

    std::unique_ptr<DriverProcess> app_;
    std::vector<char> letters_;
    std::filesystem::path dir_;
};

TEST_F(InGameFeedback, BothResultPicturesShowOverTheBoard) {
    const Platform::RgbImage before = Shot("board");
    TypeWord(true);
    // After the shake (0.4 s) and inside the one-second effect: only the picture differs.
    ASSERT_EQ(Ask("wait 0.6"), "ok");
    EXPECT_EQ(Ask("active m_ResultFail"), "true");
    const Platform::RgbImage wrong = Shot("wrong");
    EXPECT_GT(PixelsThatDiffer(before, wrong), 20000u) << "the wrong picture is not seen over the board";
    ASSERT_EQ(Ask("wait 0.6"), "ok");
    EXPECT_EQ(PixelsThatDiffer(before, Shot("wrong_over")), 0u) << "the board settles back after the effect";

    while (Ask("active m_RevertBtnObj") == "true") ASSERT_EQ(Ask("tap Undo"), "ok");
    TypeWord(false);
    ASSERT_EQ(Ask("frames 20"), "ok");
    EXPECT_EQ(Ask("active m_ResultSuccess"), "true");
    EXPECT_GT(PixelsThatDiffer(before, Shot("right")), 20000u) << "the right picture is not seen over the board";
}

TEST_F(InGameFeedback, AHintIsSpentOnlyWhenItFillsACell) {
    const std::string hints = Ask("text m_HintCount");
    ASSERT_EQ(hints, "\"3\"");
    TypeWord(false);
    // During the right-word effect there is no open cell to fill.
    ASSERT_EQ(Ask("tap OnHint"), "ok");
    EXPECT_EQ(Ask("text m_HintCount"), hints);
    EXPECT_EQ(Ask("pref get Wordlace.Hint"), "null") << "nothing was stored";
    ASSERT_EQ(Ask("wait 1.2"), "ok");
    const std::vector<int> open = ReadOpenCells(*app_, kBoard);
    ASSERT_FALSE(open.empty());
    ASSERT_EQ(Ask("tap OnHint"), "ok");
    EXPECT_EQ(Ask("text m_HintCount"), "\"2\"");
    EXPECT_TRUE(ReadCells(*app_, kBoard)[open.front()].done) << "the hint solved the current cell";
}

TEST_F(InGameFeedback, EveryButtonOfTheScreenClicksOncePerTap) {
    Played();
    ASSERT_EQ(Ask("key " + std::string(1, letters_[static_cast<size_t>(ReadOpenCells(*app_, kBoard).front())])), "ok");
    Played();
    for (const char* button : {"Undo", "OnHint", "OnExit"}) {
        SCOPED_TRACE(button);
        ASSERT_EQ(Ask(std::string("tap ") + button), "ok");
        const std::vector<std::string> played = Played();
        EXPECT_EQ(std::count(played.begin(), played.end(), kButtonSound), 1);
    }
}

} // namespace
} // namespace E2E
