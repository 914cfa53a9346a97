// The JSON tree over HTTP: bytes kept as written, children assembled in
// order, writes inside and above stored documents.
#include "api_fixture.h"

namespace ServerTest {
namespace {

class TreeTest : public ApiTest {
protected:
    // A skip in the base SetUp() returns only from that function, so it has to be checked here
    // before signing in. ApiTest::SetUp() comes first because SignIn() needs what it prepares.
    void SetUp() override {
        ApiTest::SetUp();
        if (!IsSkipped()) {
            user_ = SignIn();
        }
    }
    // Users("/steps/a") gives /users/<uid>/steps/a.json; with no argument it names the user's
    // whole node.
    std::string Users(const std::string& rest = "") const { return "/users/" + user_.uid + rest + ".json"; }
    std::string Messages(const std::string& rest = "") const { return "/messages/" + user_.uid + rest + ".json"; }
    Account user_;
};

TEST_F(TreeTest, WrittenBytesComeBackExactly) {
    // Each body holds something that parsing and writing again could change: odd spacing, keys out
    // of alphabetical order, a raw é beside an escaped one, a final newline, the last zero of
    // 12.50.
    const std::vector<std::string> bodies = {
        R"({ "cash": 5 ,"hint":2})",
        R"({"b":1,"a":2})",
        "\"caf\xc3\xa9 \\u00e9 \xea\xb0\x80\"",
        " [1, 2 ,3]\n",
        "12.50",
        R"({"purchased_cnt":0,"hint":3,"cash":120,"first_played_tm":"2026-12-22 오후 3:04:05","last_played_tm":"2026-12-23 오전 9:00:00","step_1":4,"step_2":0,"step_3":0,"step_4":0,"step_5":0,"daily_bonus_cnt":2,"reward_ads_cnt":1,"c_v":"1.0.3"})",
    };
    for (const auto& body : bodies) {
        const Answer put = Put(Users(), body, user_.Bearer());
        EXPECT_EQ(put.status, 200) << body;
        // The write answers with the same bytes too, not only the later read.
        EXPECT_EQ(put.body, body);
        const Answer get = Get(Users(), user_.Bearer());
        EXPECT_EQ(get.status, 200);
        EXPECT_EQ(get.body, body);
    }
}

TEST_F(TreeTest, EmptyNodeReadsNullAndRemoveAnswersNull) {
    // A node never written reads as null with no error, the same as one that was removed.
    EXPECT_EQ(Get(Users(), user_.Bearer()).body, "null");
    EXPECT_EQ(Get(Messages(), user_.Bearer()).body, "null");
    ASSERT_EQ(Put(Users(), R"({"cash":1})", user_.Bearer()).status, 200);
    const Answer removed = Delete(Users(), user_.Bearer());
    EXPECT_EQ(removed.status, 200);
    EXPECT_EQ(removed.body, "null");
    EXPECT_EQ(Get(Users(), user_.Bearer()).body, "null");
    // Writing null removes as well.
    ASSERT_EQ(Put(Users(), R"({"cash":1})", user_.Bearer()).status, 200);
    EXPECT_EQ(Put(Users(), "null", user_.Bearer()).body, "null");
    EXPECT_EQ(Get(Users(), user_.Bearer()).body, "null");
}

TEST_F(TreeTest, ParentAssemblesChildrenInWriteOrder) {
    const std::string op = OperatorAuth();
    // The names are written out of order, m3, m1, m2, so the parent's answer shows whether it
    // follows the writes or the alphabet.
    ASSERT_EQ(Put(Messages("/m3"), R"({"type": 1})", op).status, 200);
    ASSERT_EQ(Put(Messages("/m1"), R"({"type":2})", op).status, 200);
    // The two leading spaces belong to the stored value and must show up again inside the
    // assembled parent.
    ASSERT_EQ(Put(Messages("/m2"), R"(  {"type":3})", op).status, 200);
    EXPECT_EQ(Get(Messages(), user_.Bearer()).body, R"({"m3":{"type": 1},"m1":{"type":2},"m2":  {"type":3}})");

    // Replacing keeps the place; removing closes the gap; new ones go last.
    ASSERT_EQ(Put(Messages("/m3"), R"({"type":9})", op).status, 200);
    ASSERT_EQ(Delete(Messages("/m1"), user_.Bearer()).status, 200);
    ASSERT_EQ(Put(Messages("/m0"), "{}", op).status, 200);
    EXPECT_EQ(Get(Messages(), user_.Bearer()).body, R"({"m3":{"type":9},"m2":  {"type":3},"m0":{}})");
    EXPECT_EQ(Get(Messages("/m2"), user_.Bearer()).body, R"(  {"type":3})");
}

TEST_F(TreeTest, ReadsAndWritesInsideAStoredDocument) {
    ASSERT_EQ(Put(Users(), R"({"cash":1,"steps":{"a":1},"list":[10,20]})", user_.Bearer()).status, 200);
    EXPECT_EQ(Get(Users("/steps/a"), user_.Bearer()).body, "1");
    // A number in the path picks a list element, counted from 0, so 1 is the second one, 20.
    EXPECT_EQ(Get(Users("/list/1"), user_.Bearer()).body, "20");
    EXPECT_EQ(Get(Users("/missing"), user_.Bearer()).body, "null");
    // cash is a number and has nothing below it; reading there gives null and not an error.
    EXPECT_EQ(Get(Users("/cash/deeper"), user_.Bearer()).body, "null");

    // Three edits to one document: b is added after a, the first list element 10 becomes 11, and
    // cash goes together with its comma.
    ASSERT_EQ(Put(Users("/steps/b"), "2", user_.Bearer()).status, 200);
    ASSERT_EQ(Put(Users("/list/0"), "11", user_.Bearer()).status, 200);
    ASSERT_EQ(Delete(Users("/cash"), user_.Bearer()).status, 200);
    EXPECT_EQ(Get(Users(), user_.Bearer()).body, R"({"steps":{"a":1,"b":2},"list":[11,20]})");

    // A scalar in the way becomes an object.
    ASSERT_EQ(Put(Users("/steps/a/x"), R"("y")", user_.Bearer()).status, 200);
    EXPECT_EQ(Get(Users("/steps"), user_.Bearer()).body, R"({"a":{"x":"y"},"b":2})");
}

// A write or removal inside a document changes only its own bytes: no
// sibling is rounded, normalised, respaced or merged.
TEST_F(TreeTest, WritesInsideADocumentKeepEverySiblingByteExact) {
    // These values would not all survive a parse and rewrite: the 30-digit integer does not fit a
    // 64-bit number, -0 and 1E+2 could be spelled differently, one of the two dup keys would be
    // dropped, and the escapes could be resolved.
    const std::string stored = R"({ "big": 123456789012345678901234567890, "neg": -0, "f": 1.10, "e": 1E+2,)"
                               R"( "dup": 1, "dup": 2, "s": "\u00e9\/", "list": [ 1 , 2 ] ,"steps":{"a":1}})";
    ASSERT_EQ(Put(Users(), stored, user_.Bearer()).status, 200);
    EXPECT_EQ(Get(Users("/big"), user_.Bearer()).body, "123456789012345678901234567890");
    // With a repeated key a read gives the last value, while both copies stay in the stored text.
    EXPECT_EQ(Get(Users("/dup"), user_.Bearer()).body, "2");
    EXPECT_EQ(Get(Users("/list"), user_.Bearer()).body, "[ 1 , 2 ]");
    // One edit of each kind: a value replaced by 2.50 with its zero kept, a new key put right
    // before the closing brace with no space added, and a member removed along with its comma.
    ASSERT_EQ(Put(Users("/steps/a"), "2.50", user_.Bearer()).status, 200);
    ASSERT_EQ(Put(Users("/level"), "7", user_.Bearer()).status, 200);
    ASSERT_EQ(Delete(Users("/f"), user_.Bearer()).status, 200);
    EXPECT_EQ(Get(Users(), user_.Bearer()).body,
              R"({ "big": 123456789012345678901234567890, "neg": -0, "e": 1E+2,)"
              R"( "dup": 1, "dup": 2, "s": "\u00e9\/", "list": [ 1 , 2 ] ,"steps":{"a":2.50},"level":7})");
}

TEST_F(TreeTest, WriteAboveStoredPathsReplacesThem) {
    const std::string op = OperatorAuth();
    ASSERT_EQ(Put(Messages("/m1"), R"({"type":1})", op).status, 200);
    ASSERT_EQ(Put(Messages("/m2"), R"({"type":2})", op).status, 200);
    const std::string whole = R"({"m9": {"type":5}})";
    ASSERT_EQ(Put(Messages(), whole, op).status, 200);
    EXPECT_EQ(Get(Messages(), user_.Bearer()).body, whole);
    // The whole object does not mention m1, so the earlier message is gone and not merged into it.
    EXPECT_EQ(Get(Messages("/m1"), user_.Bearer()).body, "null");
    // A child can be read out of the parent's document although it was never written at its own
    // path.
    EXPECT_EQ(Get(Messages("/m9"), user_.Bearer()).body, R"({"type":5})");
    // The user removes one message out of the operator's whole object.
    ASSERT_EQ(Delete(Messages("/m9"), user_.Bearer()).status, 200);
    // The messages were stored as one document, so removing the last member leaves an empty object
    // and not null.
    EXPECT_EQ(Get(Messages(), user_.Bearer()).body, "{}");
}

TEST_F(TreeTest, RootCannotBeReplacedEvenByTheOperator) {
    // The operator sends these, so 400 says that the request itself is not allowed, whoever asks.
    EXPECT_EQ(Put("/.json", "{}", OperatorAuth()).status, 400);
    EXPECT_EQ(Delete("/.json", OperatorAuth()).status, 400);
    ASSERT_EQ(Put(Users(), "1", user_.Bearer()).status, 200);
    // The operator can read the root. It holds just the one value written above, so signing in
    // adds nothing to the tree, and the refused requests changed nothing.
    EXPECT_EQ(Get("/.json", OperatorAuth()).body, "{\"users\":{\"" + user_.uid + "\":1}}");
}

} // namespace
} // namespace ServerTest
