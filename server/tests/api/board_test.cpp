// The boards of the game services: players post the stages they clear, the
// weekly and the all-time board rank them by stages cleared and then total
// solve time, display names are checked, and nobody writes another's entries.
#include "api_fixture.h"

#include <ctime>

namespace ServerTest {
namespace {

using nlohmann::json;

// The stage and the time go in as given, bad ones too. The JSON library escapes the text, so a
// quote or semicolon in a stage still arrives inside a valid document, and a 400 is about the
// value and not about broken JSON.
std::string Clear(const std::string& stage, int seconds) { return json{{"stage", stage}, {"seconds", seconds}}.dump(); }

// The ISO week in UTC, such as 2026-W53. %G is the year that week %V belongs to, which differs
// from the calendar year around New Year: 1 January 2027 is a Friday and falls in 2026-W53, where
// %Y would give 2027-W53.
std::string ThisWeek() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%G-W%V", &utc);
    return text;
}

class BoardTest : public ApiTest {
protected:
    // Many players sign in from one address here.
    Env ExtraEnv() const override { return {{"WORDLACE_SERVER_SIGNUP_RATE", "0"}}; }

    // A body that is not JSON gives a discarded value instead of an exception, so a test has to
    // ask is_object() before it relies on the members. The status is checked with EXPECT because
    // ASSERT can't be used in a function that returns a value.
    json Board(const std::string& which, const Account& who) {
        const Answer answer = Get("/board/" + which, who.Bearer());
        EXPECT_EQ(answer.status, 200) << answer.body;
        return json::parse(answer.body, nullptr, false);
    }
    // Posts the clears in the order given. A failed ASSERT leaves this helper only; the test that
    // called it goes on.
    void Clears(const Account& who, const std::vector<std::pair<std::string, int>>& clears) {
        for (const auto& [stage, seconds] : clears) {
            const Answer answer = Post("/board/clears", Clear(stage, seconds), who.Bearer());
            ASSERT_EQ(answer.status, 200) << stage << ": " << answer.body;
        }
    }
    // One member of each row, top row first, as JSON text: the number 3 becomes "3", while a
    // string would keep its quotes and not match. A single comparison then checks the number of
    // rows, their order and their type.
    static std::vector<std::string> Column(const json& board, const char* member) {
        std::vector<std::string> out;
        for (const auto& row : board["top"]) out.push_back(row[member].dump());
        return out;
    }
};

// b has the largest total, 40 + 100 + 300 = 440, and still leads with three stages. a (60 + 200)
// and c (100 + 160) both have two stages in 260 seconds, so the time can't part them and both take
// rank 2.
TEST_F(BoardTest, PlayersRankByStagesClearedThenByLeastTotalTime) {
    const Account a = SignIn();
    const Account b = SignIn();
    const Account c = SignIn();
    // Signs in but posts nothing, so the top must have three rows and not four.
    const Account idle = SignIn();
    Clears(a, {{"5x5_1", 60}, {"7x7_1", 200}});
    Clears(b, {{"5x5_1", 40}, {"7x7_1", 100}, {"9x9_1", 300}});
    Clears(c, {{"5x5_1", 100}, {"7x7_1", 160}});  // the same total as a: a shared rank

    // Every clear was posted just now, so both boards must show the same ranking.
    for (const char* which : {"week", "all"}) {
        SCOPED_TRACE(which);
        const json board = Board(which, a);
        ASSERT_TRUE(board.is_object());
        EXPECT_EQ(board["board"], which);
        EXPECT_EQ(board["week"], ThisWeek());
        EXPECT_EQ(Column(board, "cleared"), (std::vector<std::string>{"3", "2", "2"}));
        EXPECT_EQ(Column(board, "seconds"), (std::vector<std::string>{"440", "260", "260"}));
        EXPECT_EQ(Column(board, "rank"), (std::vector<std::string>{"1", "2", "2"}));
        int mine = 0;
        // a and c share a rank, yet just one row may be marked as the reader's own: the mark has
        // to follow the account, not the rank.
        for (const auto& row : board["top"]) mine += row["you"].get<bool>() ? 1 : 0;
        EXPECT_EQ(mine, 1);
        EXPECT_EQ(board["you"]["rank"], 2);
        EXPECT_EQ(board["you"]["cleared"], 2);
        EXPECT_EQ(board["you"]["seconds"], 260);
        // A player without a clear has a line and no rank.
        const json empty = Board(which, idle);
        EXPECT_TRUE(empty["you"]["rank"].is_null());
        EXPECT_EQ(empty["you"]["cleared"], 0);
        EXPECT_EQ(empty["you"]["name"].get<std::string>().substr(0, 6), "Player");
    }
    // Every default name is "Player" and four digits, the same at each read.
    const json board = Board("all", a);
    for (const auto& row : board["top"]) {
        const std::string name = row["name"];
        ASSERT_EQ(name.size(), 10u) << name;
        EXPECT_EQ(name.substr(0, 6), "Player");
        // The search starts behind the six letters of "Player"; npos means that only digits
        // follow.
        EXPECT_EQ(name.find_first_not_of("0123456789", 6), std::string::npos) << name;
    }
    // Whole rows are compared, so the two tied players must also keep their order from one read to
    // the next.
    EXPECT_EQ(Board("all", a)["top"], board["top"]);
}

TEST_F(BoardTest, AStageCountsOnceAndTheTopHoldsFifty) {
    const Account a = SignIn();
    // The second post is the faster one. Had it replaced the first, the total would be 10, and had
    // it been added, 60; the 50 below shows that the first time stands.
    ASSERT_EQ(json::parse(Post("/board/clears", Clear("5x5_3", 50), a.Bearer()).body)["stored"], true);
    // A retry, or the same stage again, changes nothing: not the count, not the time.
    ASSERT_EQ(json::parse(Post("/board/clears", Clear("5x5_3", 10), a.Bearer()).body)["stored"], false);
    EXPECT_EQ(Board("all", a)["you"]["seconds"], 50);
    EXPECT_EQ(Board("all", a)["you"]["cleared"], 1);

    // The totals run from 200 (i = 0) to 251 (i = 51). Each of these players has two stages to a's
    // one, so all 52 rank above a, which makes a number 53.
    for (int i = 0; i < 52; ++i) {
        const Account player = SignIn();
        Clears(player, {{"5x5_1", 100 + i}, {"5x5_2", 100}});
    }
    const json board = Board("week", a);
    EXPECT_EQ(board["top"].size(), 50u);
    EXPECT_EQ(board["top"][0]["seconds"], 200);
    // The last row of the top is i = 49: 149 + 100 = 249. The players with 250 and 251 fall off.
    EXPECT_EQ(board["top"][49]["seconds"], 249);
    // Outside the top, the player still learns their rank.
    EXPECT_EQ(board["you"]["rank"], 53);
}

TEST_F(BoardTest, APlayerWritesOnlyTheirOwnEntriesAndOnlySignedInPlayersRead) {
    const Account a = SignIn();
    const Account b = SignIn();
    // 401 is for a caller the server can't identify, 403 for a known one who may not do this, 400
    // for a bad value and 404 for a board that doesn't exist. The rows that name b as the user are
    // otherwise well formed, so it is the foreign uid that gets them refused.
    const struct {
        const char* label;
        std::string method, path, body, auth;
        int status;
    } cases[] = {
        {"another's clear", "POST", "/board/clears", json{{"stage", "5x5_1"}, {"seconds", 9}, {"user", b.uid}}.dump(),
         a.Bearer(), 403},
        {"another's name", "PUT", "/board/name", json{{"name", "Someone"}, {"user", b.uid}}.dump(), a.Bearer(), 403},
        {"another's achievement", "POST", "/achievements", json{{"id", "Login"}, {"user", b.uid}}.dump(), a.Bearer(), 403},
        {"no sign-in, clear", "POST", "/board/clears", Clear("5x5_1", 9), "", 401},
        {"bad token", "POST", "/board/clears", Clear("5x5_1", 9), "Bearer not-a-token", 401},
        {"operator posts no clears", "POST", "/board/clears", Clear("5x5_1", 9), OperatorAuth(), 403},
        {"no sign-in, board", "GET", "/board/week", "", "", 401},
        {"no sign-in, name", "GET", "/board/name", "", "", 401},
        {"no sign-in, achievements", "GET", "/achievements", "", "", 401},
        {"operator reads the board", "GET", "/board/all", "", OperatorAuth(), 200},
        {"no such grid size", "POST", "/board/clears", Clear("6x6_1", 9), a.Bearer(), 400},
        {"past the season", "POST", "/board/clears", Clear("5x5_251", 9), a.Bearer(), 400},
        {"stage zero", "POST", "/board/clears", Clear("5x5_0", 9), a.Bearer(), 400},
        {"leading zero", "POST", "/board/clears", Clear("5x5_01", 9), a.Bearer(), 400},
        {"not square", "POST", "/board/clears", Clear("5x7_1", 9), a.Bearer(), 400},
        {"text in the stage", "POST", "/board/clears", Clear("5x5_1'; drop table board_clears; --", 9), a.Bearer(), 400},
        {"no time", "POST", "/board/clears", Clear("5x5_1", 0), a.Bearer(), 400},
        {"a day and more", "POST", "/board/clears", Clear("5x5_1", 86401), a.Bearer(), 400},
        {"time as text", "POST", "/board/clears", R"({"stage":"5x5_1","seconds":"9"})", a.Bearer(), 400},
        {"not an object", "POST", "/board/clears", "[1]", a.Bearer(), 400},
        {"achievement id", "POST", "/achievements", R"({"id":"../x"})", a.Bearer(), 400},
        {"achievement steps", "POST", "/achievements", R"({"id":"Login","steps":-1})", a.Bearer(), 400},
        {"unknown board", "GET", "/board/month", "", a.Bearer(), 404},
    };
    for (const auto& c : cases) {
        const Answer answer = server_.Call(c.method, c.path, c.auth, c.body);
        // EXPECT lets the remaining rows run after a mismatch, and the label tells which one
        // failed.
        EXPECT_EQ(answer.status, c.status) << c.label << ": " << answer.body;
    }
    // Nothing of the refused writes reached the board.
    const json board = Board("all", a);
    EXPECT_TRUE(board["top"].empty()) << board.dump();
    EXPECT_FALSE(board.contains("you") && Board("all", b)["you"]["cleared"] != 0);
}

TEST_F(BoardTest, DisplayNamesAreLengthLimitedCheckedAndShownOnTheBoard) {
    const Account a = SignIn();
    const json before = json::parse(Get("/board/name", a.Bearer()).body);
    EXPECT_EQ(before["chosen"], false);
    EXPECT_EQ(before["name"].get<std::string>().substr(0, 6), "Player");

    const struct {
        std::string name;
        int status;
        std::string kept;
    } cases[] = {
        {"Crossword Ace", 200, "Crossword Ace"},
        {"  가로세로   퀸  ", 200, "가로세로 퀸"},
        {"日本の名人", 200, "日本の名人"},
        {"A", 422, ""},
        {std::string(17, 'x'), 422, ""},
        {"열여섯글자를넘는아주아주긴이름입니다", 422, ""},
        {"Tab\there", 422, ""},
        {"<b>bold</b>", 422, ""},
        {"right\u202Eleft", 422, ""},
        {"Bitch", 422, ""},           // a listed word
        {"the bitches", 422, ""},     // its plural
        {"xxBiTcHxx", 422, ""},       // hidden in a run of letters
        {"Crack addict 9", 422, ""},  // a word of another list
    };
    // The rows share one account and run in order. The last accepted name is followed by refused
    // ones only, so the reads below also show that a refusal leaves the stored name alone.
    for (const auto& c : cases) {
        const Answer answer = Put("/board/name", json{{"name", c.name}}.dump(), a.Bearer());
        EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.body;
        if (c.status == 200) {
            EXPECT_EQ(json::parse(answer.body)["name"], c.kept) << c.name;
        }
    }
    // A name of the wrong type is a malformed request, 400, unlike the 422 for a well-formed name
    // that isn't allowed.
    EXPECT_EQ(Put("/board/name", R"({"name": 5})", a.Bearer()).status, 400);
    // The bytes FF and FE never occur in UTF-8. The body is put together by hand because dump()
    // throws on such a string.
    EXPECT_EQ(Put("/board/name", std::string(R"({"name": "bad)") + "\xff\xfe" + R"("})", a.Bearer()).status, 400);
    // The last name taken stays, on the board too.
    const json after = json::parse(Get("/board/name", a.Bearer()).body);
    EXPECT_EQ(after["chosen"], true);
    EXPECT_EQ(after["name"], "日本の名人");
    // The first clear on this board, which gives a a row, so top[0] must be theirs.
    Clears(a, {{"11x11_4", 700}});
    EXPECT_EQ(Board("week", a)["top"][0]["name"], "日本の名人");
    EXPECT_EQ(Board("week", a)["you"]["name"], "日本の名人");
}

TEST_F(BoardTest, AchievementsAddUpAndUnlockPerPlayer) {
    const Account a = SignIn();
    const Account b = SignIn();
    // Steps are added up, not replaced: 3 + 2 = 5 below. Neither post asks for an unlock, so the
    // achievement stays locked.
    ASSERT_EQ(Post("/achievements", R"({"id":"Challenger","steps":3})", a.Bearer()).status, 200);
    ASSERT_EQ(Post("/achievements", R"({"id":"Challenger","steps":2})", a.Bearer()).status, 200);
    ASSERT_EQ(Post("/achievements", R"({"id":"Login","unlock":true})", a.Bearer()).status, 200);
    ASSERT_EQ(Post("/achievements", R"({"id":"Login","unlock":false})", a.Bearer()).status, 200);  // stays unlocked
    // The arrays are compared whole, so the order of the entries counts, while the order of
    // members inside an entry does not. Login was never sent any steps and must read 0.
    EXPECT_EQ(json::parse(Get("/achievements", a.Bearer()).body)["achievements"], json::parse(R"([
        {"id": "Challenger", "steps": 5, "unlocked": false},
        {"id": "Login", "steps": 0, "unlocked": true}
    ])"));
    // b has posted nothing and gets an empty list, with none of a's progress in it.
    EXPECT_EQ(json::parse(Get("/achievements", b.Bearer()).body)["achievements"], json::array());
}

} // namespace
} // namespace ServerTest
