// Plays a stage on screen through the driver as a player does: reads the
// level file for each cell's letter and the screen for the current word,
// and taps the answer buttons until the stage-clear popup shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/driver_process.h"
#include "e2e/ingame_play.h"
#include "platform/json.h"

namespace E2E {

// The board node of a grid size (10 and 11 share the largest).
inline std::string BoardOf(int size) {
    switch (size) {
    case 5: return "m_5x5";
    case 7: return "m_7x7";
    case 9: return "m_9x9";
    default: return "m_10x10";
    }
}

class StagePlayer {
public:
    StagePlayer(DriverProcess& app, int initialCash) : app_(app), initialCash_(initialCash) {}

    int PrefInt(const std::string& name, int absent = 0) {
        const std::string value = app_.Ask("pref get Wordlace." + name);
        return value == "null" ? absent : std::stoi(value);
    }

    // Plays the stage ("5x5_1") to its end: every word in the order the
    // game offers them. Waits `stall` seconds first (a missed mission).
    // Returns the coins its coin word paid (half a second after the word,
    // before the stage ends a second after its last word).
    int PlayStage(const std::string& stage, double stall = 0) {
        const std::vector<char> letters = ReadLetters("season1_" + stage);
        EXPECT_FALSE(letters.empty()) << stage;
        const std::string board = BoardOf(std::stoi(stage.substr(0, stage.find('x'))));
        // The popups that started the play finish hiding.
        EXPECT_EQ(app_.Ask("wait 0.4"), "ok");
        EXPECT_FALSE(Active("PopupStageClear"));
        if (stall > 0) {
            // Every frame is drawn: minutes of game time take a while.
            EXPECT_EQ(app_.Ask("wait " + std::to_string(stall), 300000), "ok");
        }
        int coins = 0;
        for (int guard = 0; guard < 60 && !Active("PopupStageClear"); ++guard) {
            const std::vector<int> open = ReadOpenCells(app_, board);
            if (open.empty()) {
                EXPECT_EQ(app_.Ask("wait 0.5"), "ok");
                continue;
            }
            const int before = PrefInt("Cash", initialCash_);
            for (int cell : open) Press(letters[static_cast<size_t>(cell)]);
            EXPECT_EQ(app_.Ask("wait 0.75"), "ok");
            coins += PrefInt("Cash", initialCash_) - before;
            EXPECT_EQ(app_.Ask("wait 0.85"), "ok");
        }
        EXPECT_TRUE(Active("PopupStageClear")) << stage << " did not end";
        lastButton_.clear();
        return coins;
    }

private:
    bool Active(const std::string& node) { return app_.Ask("active " + node) == "true"; }

    // Taps the answer button showing letter; the button pressed last is
    // released by a first tap.
    void Press(char letter) {
        std::string name;
        const auto tree = Platform::ParseJson(app_.Ask("tree m_AnswerButtons"));
        ASSERT_TRUE(tree);
        for (const auto& button : (*tree)["children"]) {
            if (!button["active"].get<bool>()) continue;
            if (button["children"][2]["children"][0].value("text", std::string()) == std::string(1, letter)) {
                name = button["name"];
                break;
            }
        }
        ASSERT_FALSE(name.empty()) << "no button shows '" << letter << "'";
        if (name == lastButton_) {
            ASSERT_EQ(app_.Ask("tap m_AnswerButtons/" + name), "ok");
        }
        ASSERT_EQ(app_.Ask("tap m_AnswerButtons/" + name), "ok");
        lastButton_ = name;
    }

    DriverProcess& app_;
    int initialCash_ = 0;
    std::string lastButton_;
};

} // namespace E2E
