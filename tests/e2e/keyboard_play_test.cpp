// The game played with the keyboard alone through the real binary: the title
// started with Return, a 5x5 stage moved through with the arrows, Space and
// Tab and filled by typing, the clear popups confirmed with Return, the focus
// ring walked with Tab, and the list of keys opened with F1. On the way, the
// current cell's outline and a wrong entry's mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "e2e/ingame_play.h"
#include "platform/json.h"

namespace E2E {
namespace {

constexpr int kRows = 5;

class KeyboardPlayer {
public:
    KeyboardPlayer(DriverProcess& app, std::vector<char> letters) : app_(app), letters_(std::move(letters)) {}

    std::vector<int> Word() { return ReadOpenCells(app_, "m_5x5"); }
    bool Done(int cell) { return ReadCells(app_, "m_5x5").at(cell).done; }
    bool Letter(int cell) const { return letters_[static_cast<size_t>(cell)] != '\0'; }

    void Key(const std::string& name) { ASSERT_EQ(app_.Ask("key " + name), "ok") << name; }
    void Type(int cell) {
        Key(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letters_[static_cast<size_t>(cell)])))));
    }
    // Types the open cells of the current word and waits out the result effect.
    void SolveWord() {
        for (int cell : Word()) Type(cell);
        ASSERT_EQ(app_.Ask("wait 1.1"), "ok");
    }
    bool Cleared() { return app_.Ask("active PopupStageClear") == "true"; }

    // Where an arrow should lead from the current cell: the first open cell
    // that way, past the current word's own cells when the arrow runs along it.
    int ExpectedTarget(const std::vector<int>& word, int dx, int dy) {
        const int from = word.front();
        const bool across = word.size() > 1 && word[1] == word[0] + 1;
        const bool along = (dx != 0) == across;
        const auto cells = ReadCells(app_, "m_5x5");
        for (int x = from % kRows + dx, y = from / kRows + dy; x >= 0 && y >= 0 && x < kRows && y < kRows;
             x += dx, y += dy) {
            const int cell = x + y * kRows;
            if (!Letter(cell) || cells.at(cell).done) continue;
            if (along && std::find(word.begin(), word.end(), cell) != word.end()) continue;
            return cell;
        }
        return -1;
    }

private:
    DriverProcess& app_;
    std::vector<char> letters_;
};

bool Contains(const std::vector<int>& cells, int cell) { return std::find(cells.begin(), cells.end(), cell) != cells.end(); }

TEST(KeyboardPlay, TheFirstStageStartedWithReturnSolvedByKeysAndItsPopupsConfirmedWithReturn) {
    const std::vector<char> letters = ReadLetters("season1_5x5_1");
    ASSERT_EQ(letters.size(), 25u);
    DriverProcess app;
    ASSERT_TRUE(app.running());
    ASSERT_EQ(app.Ask("wait 1"), "ok");
    ASSERT_EQ(app.Ask("active m_Title"), "true");
    KeyboardPlayer player(app, letters);

    // The title: ? lists the keys (in Korean, the start language), Escape closes the list.
    player.Key("f1");
    ASSERT_EQ(app.Ask("active PopupShortcuts"), "true");
    EXPECT_EQ(app.Ask("text SHORTCUT_SPACE/Desc"), "\"가로 / 세로 바꾸기\"");
    EXPECT_EQ(app.Ask("text SHORTCUT_SPACE/Cap/Keys"), "\"Space\"");
    player.Key("escape");
    ASSERT_EQ(app.Ask("wait 0.5"), "ok");
    ASSERT_EQ(app.Ask("active PopupShortcuts"), "false");

    // Return plays the post.
    player.Key("return");
    ASSERT_EQ(app.Ask("wait 0.5"), "ok");
    ASSERT_EQ(app.Ask("active m_5x5"), "true");
    const std::vector<int> first = player.Word();
    ASSERT_GE(first.size(), 2u);

    // Tab goes to another word, Shift+Tab back to the first.
    player.Key("tab");
    const std::vector<int> second = player.Word();
    EXPECT_NE(second, first);
    player.Key("shift+tab");
    EXPECT_EQ(player.Word(), first);

    // Space: the other word through the current cell, when it lies in two.
    const int current = first.front();
    const bool crossing = (current % kRows > 0 && player.Letter(current - 1)) ||
                          (current % kRows < kRows - 1 && player.Letter(current + 1));
    const bool stacked = (current >= kRows && player.Letter(current - kRows)) ||
                         (current + kRows < kRows * kRows && player.Letter(current + kRows));
    player.Key("space");
    const std::vector<int> switched = player.Word();
    EXPECT_TRUE(Contains(switched, current));
    if (crossing && stacked) {
        EXPECT_NE(switched, first);
    }
    player.Key("space");
    EXPECT_EQ(player.Word(), first) << "a second Space comes back";

    // The current cell is outlined, the others of its word not: a shape, not only a colour.
    auto outlined = [&](int cell) { return app.Ask("active m_5x5/Labels/blockTxt (" + std::to_string(cell) + ")/m_Cursor"); };
    EXPECT_EQ(outlined(first.front()), "true");
    EXPECT_EQ(outlined(first.back()), "false");

    // A letter no button shows enters nothing.
    const auto buttons = AnswerButtons(app);
    for (char c = 'a'; c <= 'z'; ++c) {
        if (buttons.count(c) || buttons.count(static_cast<char>(std::toupper(c)))) continue;
        player.Key(std::string(1, c));
        EXPECT_EQ(player.Word(), first) << "'" << c << "' is on no button";
        EXPECT_EQ(app.Ask("active m_RevertBtnObj"), "false");
        break;
    }

    // Each arrow leads to the cell the rule names (or stays when there is none).
    int words = 0, arrowMoves = 0;
    bool sawWrong = false;
    const char* const arrows[] = {"right", "down", "left", "up"};
    const int steps[][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int guard = 0; guard < 40 && !player.Cleared(); ++guard) {
        const std::vector<int> word = player.Word();
        if (word.empty()) {
            // The last word: the clear popups follow the result effect.
            ASSERT_EQ(app.Ask("wait 2"), "ok");
            break;
        }
        // The first arrow, from a turning start, that has somewhere to go; else one that has not.
        int a = guard % 4;
        int target = -1;
        for (int k = 0; k < 4 && target < 0; ++k) {
            a = (guard + k) % 4;
            target = player.ExpectedTarget(word, steps[a][0], steps[a][1]);
        }
        if (target < 0) a = guard % 4;
        player.Key(arrows[a]);
        const std::vector<int> moved = player.Word();
        if (target < 0) {
            EXPECT_EQ(moved, word) << arrows[a] << " with no open cell that way";
        } else {
            EXPECT_TRUE(Contains(moved, target)) << arrows[a] << " from " << word.front() << " to " << target;
            arrowMoves += moved != word ? 1 : 0;
        }
        if (!sawWrong && moved.size() >= 2) {
            sawWrong = true;
            // A wrong last letter: every entered cell carries the wrong mark until it is taken back.
            const auto buttons = AnswerButtons(app);
            const char right = letters[static_cast<size_t>(moved.back())];
            char wrong = 0;
            for (const auto& [letter, name] : buttons) {
                if (std::tolower(static_cast<unsigned char>(letter)) != std::tolower(static_cast<unsigned char>(right))) wrong = letter;
            }
            ASSERT_NE(wrong, 0);
            for (size_t i = 0; i + 1 < moved.size(); ++i) player.Type(moved[i]);
            player.Key(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(wrong)))));
            const std::string mark = "m_5x5/Labels/blockTxt (" + std::to_string(moved.back()) + ")/m_WrongMark";
            EXPECT_EQ(app.Ask("active " + mark), "true");
            ASSERT_EQ(app.Ask("wait 1.05"), "ok");
            EXPECT_EQ(app.Ask("active " + mark), "false");
            EXPECT_EQ(outlined(moved.back()), "true") << "the taken-back cell is current again";
        }
        player.SolveWord();
        ++words;
    }
    ASSERT_TRUE(player.Cleared());
    EXPECT_GE(words, 4);
    EXPECT_GE(arrowMoves, 2) << "the arrows changed the word at least twice";
    EXPECT_TRUE(sawWrong);

    // The clear popups: Tab rings a button inside the one on top; Return presses until the title is back.
    player.Key("tab");
    const auto rings = Platform::ParseJson(app.Ask("find FocusRing"));
    ASSERT_TRUE(rings && rings->is_array());
    ASSERT_EQ(rings->size(), 1u);
    EXPECT_NE((*rings)[0].get<std::string>().find("Popup"), std::string::npos) << (*rings)[0];
    player.Key("shift+tab");
    for (int guard = 0; guard < 6 && app.Ask("active m_Title") != "true"; ++guard) {
        player.Key("return");
        ASSERT_EQ(app.Ask("wait 1"), "ok");
    }
    EXPECT_EQ(app.Ask("active m_Title"), "true");
    EXPECT_EQ(app.Ask("pref get Wordlace.TodayPlayCount"), "1");
    EXPECT_EQ(app.Quit(), 0);
}

// The third play of a day (its 9x9 stage) opens with a full-screen advert over the stage.
void StartThirdPlayUnderItsAdvert(DriverProcess& app) {
    ASSERT_TRUE(app.running());
    ASSERT_EQ(app.Ask("wait 1"), "ok");
    ASSERT_EQ(app.Ask("pref set Wordlace.TodayPlayCount int 2"), "ok");
    ASSERT_EQ(app.Ask("pref set Wordlace.PlayCount int 2"), "ok");
    ASSERT_EQ(app.Ask("tap OnPlay"), "ok");
    ASSERT_EQ(app.Ask("wait 1"), "ok");
    ASSERT_EQ(app.Ask("active m_9x9"), "true");
    ASSERT_EQ(app.Ask("active AdFull"), "true") << "the third play's advert";
}

// The keys are the advert's (the back key closes it): nothing beneath it moves.
TEST(KeyboardPlay, KeysAtAFullScreenAdvertReachNothingBeneathIt) {
    const std::vector<char> letters = ReadLetters("season1_9x9_1");
    ASSERT_FALSE(letters.empty());
    DriverProcess app({"--language", "en"});
    ASSERT_NO_FATAL_FAILURE(StartThirdPlayUnderItsAdvert(app));

    const std::vector<int> word = ReadOpenCells(app, "m_9x9");
    ASSERT_FALSE(word.empty());
    for (int cell : word) {
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letters[static_cast<size_t>(cell)])));
        ASSERT_EQ(app.Ask(std::string("key ") + letter), "ok");
    }
    for (const char* key : {"tab", "space", "right", "f1", "return"}) ASSERT_EQ(app.Ask(std::string("key ") + key), "ok");
    ASSERT_EQ(app.Ask("wait 0.5"), "ok");
    EXPECT_EQ(ReadOpenCells(app, "m_9x9"), word) << "the letters filled nothing, the keys moved nothing";
    EXPECT_EQ(app.Ask("active PopupShortcuts"), "false");
    EXPECT_EQ(app.Ask("active AdFull"), "true");

    ASSERT_EQ(app.Ask("key escape"), "ok");
    ASSERT_EQ(app.Ask("wait 0.5"), "ok");
    EXPECT_EQ(app.Ask("active AdFull"), "false") << "the back key closes the advert";
    EXPECT_EQ(app.Ask("active PopupStageClear"), "false");
    const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(letters[static_cast<size_t>(word.front())])));
    ASSERT_EQ(app.Ask(std::string("key ") + first), "ok");
    EXPECT_EQ(ReadOpenCells(app, "m_9x9").size(), word.size() - 1) << "then the keys play again";
    EXPECT_EQ(app.Quit(), 0);
}

// The advert hides the board: the mission's count-down waits for it, then goes on.
TEST(KeyboardPlay, TheMissionCountDownWaitsWhileAFullScreenAdvertCoversTheStage) {
    DriverProcess app({"--language", "en"});
    ASSERT_NO_FATAL_FAILURE(StartThirdPlayUnderItsAdvert(app));
    const std::string atAdvert = app.Ask("text m_MissionTimer");
    ASSERT_EQ(app.Ask("wait 5"), "ok");
    EXPECT_EQ(app.Ask("text m_MissionTimer"), atAdvert) << "five seconds of advert cost no mission time";
    ASSERT_EQ(app.Ask("key escape"), "ok");
    ASSERT_EQ(app.Ask("wait 3"), "ok");
    EXPECT_EQ(app.Ask("active AdFull"), "false");
    EXPECT_NE(app.Ask("text m_MissionTimer"), atAdvert) << "with the advert gone the count-down runs";
    EXPECT_EQ(app.Quit(), 0);
}

} // namespace
} // namespace E2E
