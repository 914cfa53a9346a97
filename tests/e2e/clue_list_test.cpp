// The clue list beside the game on a wide window, through the real binary:
// both lists with their numbers, the current clue highlighted, a click on a
// clue making its word current, a solved clue ticked; on a 9:16 window no
// list, and the cells that start a word carry their numbers either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/ingame_play.h"

namespace E2E {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

TEST(ClueList, AWideWindowListsTheCluesAndAClickSelectsAWord) {
    DriverProcess app({"--stage", "10x10_1", "--size", "1600x1000"});
    ASSERT_TRUE(app.running());
    ASSERT_EQ(app.Ask("pref set Wordlace.Hint int 99"), "ok");
    ASSERT_EQ(app.Ask("wait 1"), "ok");
    EXPECT_EQ(app.Ask("active m_AcrossPanel"), "true");
    EXPECT_EQ(app.Ask("active m_DownPanel"), "true");
    EXPECT_EQ(app.Ask("text m_AcrossPanel/Heading"), Quoted("가로"));
    EXPECT_EQ(app.Ask("text m_DownPanel/Heading"), Quoted("세로"));
    EXPECT_EQ(app.Ask("text m_AcrossList/Content/0/Number"), Quoted("1"));
    EXPECT_EQ(app.Ask("text m_DownList/Content/1/Number"), Quoted("2"));
    // The stage opens on 1 Across, which is highlighted and is the clue under the board.
    EXPECT_EQ(app.Ask("active m_AcrossList/Content/0/Highlight"), "true");
    EXPECT_EQ(app.Ask("text m_AcrossList/Content/0/Clue"), app.Ask("text m_Question"));

    // A click on 2 Down: its word is current, its clue shown, the highlight moves.
    ASSERT_EQ(app.Ask("tap m_DownList/Content/1"), "ok");
    EXPECT_EQ(app.Ask("active m_DownList/Content/1/Highlight"), "true");
    EXPECT_EQ(app.Ask("active m_AcrossList/Content/0/Highlight"), "false");
    EXPECT_EQ(app.Ask("text m_DownList/Content/1/Clue"), app.Ask("text m_Question"));
    const std::vector<int> word = ReadOpenCells(app, "m_10x10");
    ASSERT_GE(word.size(), 2u);
    for (size_t i = 1; i < word.size(); ++i) EXPECT_EQ(word[i] - word[i - 1], 10) << "a down word";

    // Solved by hints: the clue is ticked, the next word's clue highlighted.
    EXPECT_EQ(app.Ask("active m_DownList/Content/1/Solved"), "false");
    for (size_t i = 0; i < word.size(); ++i) ASSERT_EQ(app.Ask("tap OnHint"), "ok");
    ASSERT_EQ(app.Ask("wait 1.5"), "ok");
    EXPECT_EQ(app.Ask("active m_DownList/Content/1/Solved"), "true");
    EXPECT_EQ(app.Ask("active m_DownList/Content/1/Highlight"), "false");
    // Clicking a solved clue leaves the current word as it is.
    const std::vector<int> next = ReadOpenCells(app, "m_10x10");
    ASSERT_EQ(app.Ask("tap m_DownList/Content/1"), "ok");
    EXPECT_EQ(ReadOpenCells(app, "m_10x10"), next);

    // The cell that starts 1 Across carries its number.
    EXPECT_EQ(app.Ask("text m_10x10/Labels/blockTxt (1)/m_Number"), Quoted("1"));
    EXPECT_EQ(app.Quit(), 0);
}

TEST(ClueList, ANineBySixteenWindowShowsNoListButNumberedCells) {
    DriverProcess app({"--stage", "10x10_1"});
    ASSERT_TRUE(app.running());
    ASSERT_EQ(app.Ask("wait 1"), "ok");
    EXPECT_EQ(app.Ask("active m_AcrossPanel"), "false");
    EXPECT_EQ(app.Ask("active m_DownPanel"), "false");
    EXPECT_EQ(app.Ask("active m_Backdrop"), "false");
    EXPECT_EQ(app.Ask("text m_10x10/Labels/blockTxt (1)/m_Number"), Quoted("1"));
    EXPECT_EQ(app.Ask("active m_10x10/Labels/blockTxt (0)/m_Number"), "false") << "a blocked cell has no number";
    EXPECT_EQ(app.Quit(), 0);
}

} // namespace
} // namespace E2E
