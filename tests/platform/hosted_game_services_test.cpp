// What the game services client takes from the service's board answers: a
// board of checked lines, at most kMaxLines of them, and nothing for what is
// not a board; what an answer to a posted clear means.
#include "platform/hosted_game_services.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Platform::HostedGameServices;

TEST(HostedGameServicesTest, ABoardAnswerIsReadLineByLineAndHostileOnesGiveNothing) {
    // board says whether the answer is accepted at all, lines how many entries of top are kept,
    // and you whether an own line is found. In the case with lines of another kind, a number as
    // name, a text as cleared and a bare string are dropped; the fourth stays although it has no
    // rank.
    const struct {
        const char* label;
        std::string body;
        bool board;
        size_t lines;
        bool you;
    } cases[] = {
        {"a board", R"({"top":[{"rank":1,"name":"Mia","cleared":3,"seconds":200,"you":false}],"you":{"rank":1,"name":"Mia","cleared":3,"seconds":200}})",
         true, 1, true},
        {"no own line (the operator's view)", R"({"top":[]})", true, 0, false},
        {"lines of another kind are left out",
         R"({"top":[{"name":5,"cleared":1,"seconds":1},{"name":"a","cleared":"1","seconds":1},"x",{"name":"b","cleared":1,"seconds":9}]})",
         true, 1, false},
        {"an own line that is not one", R"({"top":[],"you":"me"})", true, 0, false},
        {"not an object", R"([1,2])", false, 0, false},
        {"no top", R"({"you":{}})", false, 0, false},
        {"top not a list", R"({"top":{"a":1}})", false, 0, false},
        {"not JSON", "<html>", false, 0, false},
        {"empty", "", false, 0, false},
        {"nested too deep", std::string(5000, '[') + std::string(5000, ']'), false, 0, false},
    };
    for (const auto& c : cases) {
        const auto board = HostedGameServices::ParseBoard(c.body);
        // An assertion that ends the test, because the checks below read through board.
        ASSERT_EQ(board.has_value(), c.board) << c.label;
        if (!board) continue;
        EXPECT_EQ(board->top.size(), c.lines) << c.label;
        // An own line of the wrong kind is left out by itself; the rest of the board is still
        // accepted.
        EXPECT_EQ(board->you.has_value(), c.you) << c.label;
    }
}

TEST(HostedGameServicesTest, LongBoardsNamesAndNegativeCountsAreCutDown) {
    std::string top;
    for (int i = 0; i < 500; ++i) {
        // The comma goes before each entry but the first, which keeps the list valid JSON.
        top += (i ? "," : "") + std::string(R"({"rank":)") + std::to_string(i + 1) + R"(,"name":")" +
               std::string(300, 'n') + R"(","cleared":-4,"seconds":-9,"you":true})";
    }
    const auto board = HostedGameServices::ParseBoard(R"({"top":[)" + top + "]}");
    ASSERT_TRUE(board);
    // 500 lines go in. This must stop the test on a mismatch, since fixed positions are read
    // below.
    ASSERT_EQ(board->top.size(), HostedGameServices::kMaxLines);
    // The names sent are 300 characters long and are cut to the limit; the line itself is kept.
    EXPECT_EQ(board->top[0].name.size(), HostedGameServices::kMaxName);
    EXPECT_EQ(board->top[0].cleared, 0);
    EXPECT_EQ(board->top[0].seconds, 0);
    // The lines kept are the first ones, in the order sent: index 99 was written with rank i + 1 =
    // 100.
    EXPECT_EQ(board->top[99].rank, 100);
}

TEST(HostedGameServicesTest, APostedClearIsTriedAgainUnlessTheServiceRefusedTheRequestItself) {
    using Platform::ClearAnswer;
    // Refused is for 400, 413 and 422, where sending the same clear again would not help. The
    // other failures, among them 401, 404 and the redirect 302, count as Offline, so the clear is
    // kept for another try.
    const struct {
        long status;
        ClearAnswer answer;
    } cases[] = {
        {200, ClearAnswer::Taken},   {0, ClearAnswer::Offline},   {401, ClearAnswer::Offline},
        {403, ClearAnswer::Offline}, {408, ClearAnswer::Offline}, {429, ClearAnswer::Offline},
        {500, ClearAnswer::Offline}, {503, ClearAnswer::Offline}, {400, ClearAnswer::Refused},
        {404, ClearAnswer::Offline}, {413, ClearAnswer::Refused}, {422, ClearAnswer::Refused},
        {302, ClearAnswer::Offline},
    };
    for (const auto& c : cases) EXPECT_EQ(HostedGameServices::ClearAnswerOf(c.status), c.answer) << c.status;
}

} // namespace
