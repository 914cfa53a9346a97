// The coin word of a play-day pays once, through the real binary: on the
// first play-day after the last finished stage, a player who collects the
// coin word of today's first stage, leaves, and comes back to the stage finds
// no coins on it however often the title is visited; the next play-day (from
// 23:00) offers them again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/ingame_play.h"
#include "platform/culture.h"

namespace E2E {
namespace {

constexpr const char* kBoard = "m_5x5";

class CoinWord : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_unique<DriverProcess>(std::vector<std::string>{"--now", "2026-12-22T10:00:00"});
        ASSERT_TRUE(app_->running());
        // The last finished stage lies yesterday, stored as the game stores times
        // (the culture of the environment, which the game inherits).
        const std::string yesterday = Platform::Culture::FormatGeneral({2026, 12, 21, 10, 0, 0});
        ASSERT_EQ(Ask("pref set Wordlace.LastPlayTime text " + yesterday), "ok");
        ASSERT_EQ(Ask("pref set Wordlace.Cash int 100"), "ok");
    }

    std::string Ask(const std::string& command) { return app_->Ask(command); }
    int Cash() { return std::stoi(Ask("pref get Wordlace.Cash")); }

    std::vector<int> CoinCells() {
        std::vector<int> coins;
        for (const auto& [index, look] : ReadCells(*app_, kBoard)) {
            if (look.coin) coins.push_back(index);
        }
        return coins;
    }

    // Today's next stage from the title; its coin cells.
    std::vector<int> EnterStage() {
        EXPECT_EQ(Ask("tap OnPlay"), "ok");
        EXPECT_EQ(Ask("frames 5"), "ok");
        return CoinCells();
    }

    // Selects the word through the coin cells and types it.
    void CollectCoinWord(const std::vector<int>& coins) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            ASSERT_EQ(Ask("tap " + std::string(kBoard) + "/m_GridLayout/block (" + std::to_string(coins.front()) + ")"), "ok");
            const std::vector<int> open = ReadOpenCells(*app_, kBoard);
            if (open == coins) {
                for (int cell : open) ASSERT_EQ(Ask(std::string("key ") + letters_[static_cast<size_t>(cell)]), "ok");
                ASSERT_EQ(Ask("wait 1.2"), "ok");
                return;
            }
        }
        FAIL() << "no word runs through exactly the coin cells";
    }

    void LeaveStage() {
        ASSERT_EQ(Ask("tap OnExit"), "ok");
        ASSERT_EQ(Ask("tap Popup_Alert/OnOk"), "ok");
        ASSERT_EQ(Ask("wait 1"), "ok");
        ASSERT_EQ(Ask("active m_Title"), "true");
    }

    std::unique_ptr<DriverProcess> app_;
    std::vector<char> letters_;
};

TEST_F(CoinWord, PaidOncePerPlayDayOverRepeatedTitleVisits) {
    letters_ = ReadLetters("season1_5x5_1");
    ASSERT_FALSE(letters_.empty());

    // The first title of the play-day (the one at start-up came before the last play was set).
    EnterStage();
    LeaveStage();
    const std::vector<int> coins = EnterStage();
    ASSERT_GE(coins.size(), 2u) << "today's first stage offers its coin word";
    const int before = Cash();
    CollectCoinWord(coins);
    EXPECT_EQ(Cash(), before + static_cast<int>(coins.size())) << "the coin word pays its length";
    LeaveStage();

    for (int visit = 0; visit < 3; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit + 2));
        EXPECT_TRUE(EnterStage().empty()) << "the coin word was collected this play-day";
        LeaveStage();
        EXPECT_EQ(Cash(), before + static_cast<int>(coins.size()));
    }

    ASSERT_EQ(Ask("clock set 2026-12-22T23:00:00"), "ok");
    EnterStage();
    LeaveStage();  // the title, seen after 23:00
    EXPECT_FALSE(EnterStage().empty()) << "the next play-day offers the coin word again";
}

} // namespace
} // namespace E2E
