// A 5x5 stage played to its end through the real binary, as a player would:
// tapping cells and answer buttons. The test reads the level file to know
// each cell's letter and reads the screen (which cells are in the current
// word, which button shows which letter) through the driver. On the way: one
// wrong word, one undo, one hint, a cell tapped to change the word.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/ingame_play.h"
#include "platform/json.h"

namespace E2E {
namespace {

using Platform::OrderedJson;

// A setting of the shipped Systems table, by key.
int ShippedSystemsInt(const std::string& key) {
    std::ifstream in(std::string(kAssets) + "/text/statics/systems1.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto rows = Platform::ParseJson(text);
    if (!rows || !rows->is_array()) return -1;
    for (const auto& row : *rows) {
        if (row.value("key", std::string()) == key) {
            const auto& v = row["value"];
            return v.is_string() ? std::stoi(v.get<std::string>()) : v.get<int>();
        }
    }
    return -1;
}

std::string Grouped(int value) {
    std::string digits = std::to_string(value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
    return digits;
}

// Letters in the run through cell along step (1: across, 5: down) on the 5x5 grid.
int RunLength(const std::vector<char>& letters, int cell, int step) {
    auto open = [&](int i, int from) {
        if (i < 0 || i >= 25 || letters[static_cast<size_t>(i)] == '\0') return false;
        return step == 5 || i / 5 == from / 5;
    };
    int first = cell, last = cell;
    while (open(first - step, first)) first -= step;
    while (open(last + step, last)) last += step;
    return (last - first) / step + 1;
}

class StagePlayer {
public:
    StagePlayer(DriverProcess& app, std::vector<char> letters) : app_(app), letters_(std::move(letters)) {}

    std::map<int, CellLook> Cells() { return ReadCells(app_, "m_5x5"); }
    std::vector<int> OpenCells() { return ReadOpenCells(app_, "m_5x5"); }

    std::map<char, std::string> Buttons() { return AnswerButtons(app_); }
    // Taps the button of letter; a button pressed last is released first.
    void Press(char letter) { ASSERT_TRUE(pad_.Press(letter)) << "no button shows '" << letter << "'"; }

    char LetterOf(int cell) const { return letters_[static_cast<size_t>(cell)]; }
    void HintPressed(char letter) { pad_.PressedByGame(letter); }

private:
    DriverProcess& app_;
    std::vector<char> letters_;
    AnswerPad pad_{app_};
};

TEST(InGamePlay, A5x5StagePlayedToItsEndWithAWrongWordAnUndoAndAHint) {
    const std::vector<char> letters = ReadLetters("season1_5x5_1");
    ASSERT_EQ(letters.size(), 25u);
    const int initialCash = ShippedSystemsInt("INIT_CASH");
    ASSERT_GT(initialCash, 0);

    DriverProcess app({"--stage", "5x5_1"});
    ASSERT_TRUE(app.running());
    ASSERT_EQ(app.Ask("frames 2"), "ok");
    StagePlayer player(app, letters);
    std::vector<std::string> played;
    auto collectPlayed = [&] {
        const auto list = Platform::ParseJson(app.Ask("played"));
        ASSERT_TRUE(list && list->is_array());
        for (const auto& e : *list) played.push_back(e);
    };

    EXPECT_EQ(app.Ask("active m_RevertBtnObj"), "false");
    EXPECT_EQ(app.Ask("text m_HintCount"), "\"3\"");
    int cash = initialCash;
    int words = 0;
    bool sawWrong = false, sawUndo = false, sawHint = false, sawTap = false, sawCoins = false;
    std::set<int> coinCells;
    for (const auto& [index, look] : player.Cells()) {
        if (look.coin) coinCells.insert(index);
    }
    EXPECT_FALSE(coinCells.empty()) << "a fresh player's first stage carries a coin word";

    for (int guard = 0; guard < 40 && app.Log().find("Stage clear: 5x5_1") == std::string::npos; ++guard) {
        std::vector<int> open = player.OpenCells();
        ASSERT_FALSE(open.empty()) << "no current word and no stage end";

        if (words == 3 && !sawTap) {
            // A tap on an open cell outside the current word makes a word through it current.
            int outside = -1;
            for (const auto& [index, look] : player.Cells()) {
                if (!look.focus && !look.done && letters[static_cast<size_t>(index)] != '\0') outside = index;
            }
            if (outside >= 0) {
                ASSERT_EQ(app.Ask("tap block (" + std::to_string(outside) + ")"), "ok");
                open = player.OpenCells();
                EXPECT_NE(std::find(open.begin(), open.end(), outside), open.end());
                sawTap = true;
            }
        }

        if (words == 0 && open.size() >= 2) {
            // A wrong last letter: the wrong picture for a second, then only that cell is emptied.
            for (size_t i = 0; i + 1 < open.size(); ++i) player.Press(player.LetterOf(open[i]));
            const char right = player.LetterOf(open.back());
            char wrong = 0;
            for (const auto& [letter, name] : player.Buttons()) {
                if (letter != right) wrong = letter;
            }
            ASSERT_NE(wrong, 0);
            player.Press(wrong);
            EXPECT_EQ(app.Ask("active m_ResultFail"), "true");
            EXPECT_EQ(app.Ask("active m_ResultSuccess"), "false");
            EXPECT_EQ(app.Ask("active m_RevertBtnObj"), "true");
            ASSERT_EQ(app.Ask("wait 1.05"), "ok");
            EXPECT_EQ(app.Ask("active m_ResultFail"), "false");
            const auto cells = player.Cells();
            EXPECT_TRUE(cells.at(open.back()).focus) << "the wrong last entry is taken back";
            for (size_t i = 0; i + 1 < open.size(); ++i) EXPECT_TRUE(cells.at(open[i]).select);
            collectPlayed();
            EXPECT_NE(std::find(played.begin(), played.end(), "sfx/DM-CGS-36"), played.end());
            sawWrong = true;
            open = {open.back()};
        } else if (words == 1 && open.size() >= 2) {
            // One entry, then undo: the cell is open again and undo hides.
            player.Press(player.LetterOf(open[0]));
            EXPECT_EQ(app.Ask("active m_RevertBtnObj"), "true");
            EXPECT_TRUE(player.Cells().at(open[0]).select);
            ASSERT_EQ(app.Ask("tap Undo"), "ok");
            EXPECT_TRUE(player.Cells().at(open[0]).focus);
            EXPECT_EQ(app.Ask("active m_RevertBtnObj"), "false");
            sawUndo = true;
        } else if (words == 2) {
            // A hint fills the current cell with its letter and solves it.
            EXPECT_EQ(app.Ask("tap OnHint"), "ok");
            EXPECT_EQ(app.Ask("text m_HintCount"), "\"2\"");
            EXPECT_EQ(app.Ask("pref get Wordlace.Hint"), "2");
            EXPECT_TRUE(player.Cells().at(open[0]).done);
            player.HintPressed(player.LetterOf(open[0]));
            sawHint = true;
            open = player.OpenCells();
        }

        for (const int cell : open) player.Press(player.LetterOf(cell));
        // Right: judged at once, the right picture for a second, then the next word.
        EXPECT_EQ(app.Ask("active m_ResultSuccess"), "true");
        EXPECT_EQ(app.Ask("active m_RevertBtnObj"), "false");
        ASSERT_EQ(app.Ask("wait 1.6"), "ok");
        ++words;

        const std::string stored = app.Ask("pref get Wordlace.Cash");
        const int now = stored == "null" ? initialCash : std::stoi(stored);
        if (now != cash) {
            // The coin word pays its own length: the word just solved, or a crossing word
            // whose last open cell it filled, so a run of letters through a cell just entered.
            std::set<int> lengths;
            for (const int cell : open) {
                lengths.insert(RunLength(letters, cell, 1));
                lengths.insert(RunLength(letters, cell, 5));
            }
            EXPECT_TRUE(lengths.count(now - cash)) << "paid " << now - cash;
            EXPECT_EQ(app.Ask("text m_Cash"), "\"" + Grouped(now) + "\"") << "the HUD counted up to the new coins";
            sawCoins = true;
            cash = now;
        }
    }

    EXPECT_NE(app.Log().find("Stage clear: 5x5_1, mission met"), std::string::npos) << app.Log();
    EXPECT_TRUE(sawWrong);
    EXPECT_TRUE(sawUndo);
    EXPECT_TRUE(sawHint);
    EXPECT_TRUE(sawTap);
    EXPECT_TRUE(sawCoins) << "the coin word paid";
    EXPECT_EQ(app.Ask("pref get Wordlace.BonusCoin_1"), "1");
    collectPlayed();
    for (const char* clip : {"sfx/DM-CGS-31", "sfx/TaskDone2", "sfx/DM-CGS-36"}) {
        EXPECT_NE(std::find(played.begin(), played.end(), clip), played.end()) << clip;
    }
    EXPECT_EQ(app.Quit(), 0);
}

} // namespace
} // namespace E2E
