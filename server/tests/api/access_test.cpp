// The access rules, enforced by the server: one user against another's
// records and messages, callers without a valid token, and the operator.
#include "api_fixture.h"

#include <thread>

namespace ServerTest {
namespace {

// Sends a table of requests as seven kinds of caller to one running server that holds two fresh
// accounts, A and B, and checks each status. Each row's caller becomes an Authorization value and
// its path gets the real uids before the call. The rows share one store and run in order, so what
// is checked after the loop depends on all of them. Two further tests cover a token issued by a
// different server and a token older than its lifetime.
enum class Who { A, Nobody, Forged, Garbage, OtherScheme, WrongOperator, Operator };

// Only the path goes through Fill; a placeholder in the body would be sent as it stands.
struct AccessCase {
    Who who;
    const char* method;
    const char* path; // {A} and {B} stand for the two uids
    const char* body;
    int status;
};

// 401 means the server does not accept who is calling, 403 that it knows the caller but does not
// allow the request. Deleting a message that was never stored still answers 200. No row expected
// to succeed may touch B's record or mb.json, because both are compared with their first text
// after the loop; the operator's write therefore goes to a sibling message.
const AccessCase kCases[] = {
    // A's own records and messages.
    {Who::A, "GET", "/users/{A}.json", "", 200},
    {Who::A, "PUT", "/users/{A}.json", R"({"cash":1})", 200},
    {Who::A, "PUT", "/users/{A}/cash.json", "2", 200},
    {Who::A, "DELETE", "/users/{A}/cash.json", "", 200},
    {Who::A, "GET", "/messages/{A}.json", "", 200},
    {Who::A, "DELETE", "/messages/{A}/nothing.json", "", 200},
    {Who::A, "PUT", "/messages/{A}/forged.json", R"({"cash":99999})", 403},
    // A against B and against everything else.
    {Who::A, "GET", "/users/{B}.json", "", 403},
    {Who::A, "GET", "/users/{B}/cash.json", "", 403},
    {Who::A, "PUT", "/users/{B}.json", R"({"cash":0})", 403},
    {Who::A, "PUT", "/users/{B}/cash.json", "0", 403},
    {Who::A, "DELETE", "/users/{B}.json", "", 403},
    {Who::A, "GET", "/messages/{B}.json", "", 403},
    {Who::A, "GET", "/messages/{B}/mb.json", "", 403},
    {Who::A, "DELETE", "/messages/{B}/mb.json", "", 403},
    {Who::A, "PUT", "/messages/{B}/mb.json", "{}", 403},
    {Who::A, "GET", "/users.json", "", 403},
    {Who::A, "GET", "/messages.json", "", 403},
    {Who::A, "GET", "/.json", "", 403},
    {Who::A, "PUT", "/config/MIN_VERSION_AOS.json", R"("0")", 403},
    {Who::A, "PUT", "/config", R"({"MIN_VERSION_AOS":"0"})", 403},
    {Who::A, "POST", "/push/send", R"({"to":"/topics/all","title":"t","body":"b"})", 403},
    {Who::A, "POST", "/admin/broadcast", R"({"id":"x","message":{}})", 403},
    // No token, a forged one, junk, and a wrong operator key.
    {Who::Nobody, "GET", "/users/{B}.json", "", 401},
    {Who::Nobody, "PUT", "/users/{B}.json", "{}", 401},
    {Who::Nobody, "GET", "/messages/{B}.json", "", 401},
    {Who::Nobody, "DELETE", "/messages/{B}/mb.json", "", 401},
    {Who::Nobody, "PUT", "/config", R"({"MIN_VERSION_AOS":"0"})", 401},
    {Who::Forged, "GET", "/users/{B}.json", "", 401},
    {Who::Forged, "PUT", "/users/{B}.json", "{}", 401},
    {Who::Forged, "DELETE", "/messages/{B}/mb.json", "", 401},
    {Who::Garbage, "GET", "/users/{A}.json", "", 401},
    {Who::OtherScheme, "GET", "/users/{A}.json", "", 401},
    {Who::WrongOperator, "GET", "/users/{B}.json", "", 401},
    {Who::WrongOperator, "PUT", "/messages/{B}/x.json", "{}", 401},
    {Who::WrongOperator, "PUT", "/config", R"({"MIN_VERSION_AOS":"0"})", 401},
    // The operator reads and writes anywhere below the root.
    {Who::Operator, "GET", "/users/{B}.json", "", 200},
    {Who::Operator, "PUT", "/messages/{B}/from-operator.json", R"({"type":1,"cash":5})", 200},
    {Who::Operator, "GET", "/.json", "", 200},
};

std::string Fill(std::string text, const Account& a, const Account& b) {
    for (const auto& [name, value] : {std::pair{std::string("{A}"), a.uid}, std::pair{std::string("{B}"), b.uid}}) {
        // The search starts again from the front after each replacement, so it ends only because a
        // uid never holds the placeholder itself. With uid "u1", "/users/{A}/cash.json" becomes
        // "/users/u1/cash.json".
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name)) {
            text.replace(at, name.size(), value);
        }
    }
    return text;
}

// A's token with B's uid put in: the signature no longer fits.
std::string ForgedToken(const Account& a, const Account& b) {
    // The dot stays with the copied tail: "ua.rest" becomes "ub.rest". A token without a dot would
    // make substr throw.
    return b.uid + a.token.substr(a.token.find('.'));
}

class AccessTest : public ApiTest {};

TEST_F(AccessTest, MatrixAllowsOwnDataOnlyAndLeaksNothing) {
    const Account a = SignIn();
    const Account b = SignIn();
    const std::string bRecord = R"({"cash":777,"secret_of_b":"b-only"})";
    const std::string bMessage = R"({"type":1,"msg":"for b only","cash":50})";
    // B can write its own record, but its message has to come from the operator, since players may
    // not write messages, not even to themselves.
    ASSERT_EQ(Put("/users/" + b.uid + ".json", bRecord, b.Bearer()).status, 200);
    ASSERT_EQ(Put("/messages/" + b.uid + "/mb.json", bMessage, OperatorAuth()).status, 200);

    for (const auto& c : kCases) {
        std::string auth;
        switch (c.who) {
        case Who::A: auth = a.Bearer(); break;
        case Who::Nobody: break;
        case Who::Forged: auth = "Bearer " + ForgedToken(a, b); break;
        case Who::Garbage: auth = "Bearer not-a-token"; break;
        case Who::OtherScheme: auth = "Basic " + a.token; break;
        case Who::WrongOperator: auth = "Operator wrong-key-of-the-same-length-xx"; break;
        case Who::Operator: auth = OperatorAuth(); break;
        }
        const std::string path = Fill(c.path, a, b);
        const Answer answer = server_.Call(c.method, path, auth, c.body);
        EXPECT_EQ(answer.status, c.status) << c.method << " " << c.path << " as case " << static_cast<int>(c.who) << ": " << answer.body;
        // A refusal must carry a JSON object with an "error" member. Parsing without exceptions
        // turns any other body into a failed expectation here instead of ending the whole loop.
        if (c.status != 200) {
            EXPECT_TRUE(nlohmann::json::parse(answer.body, nullptr, false).contains("error")) << answer.body;
        }
        // The operator is left out because its reads of B's record and of the root rightly contain
        // these marker texts.
        if (c.who != Who::Operator) {
            EXPECT_EQ(answer.body.find("b-only"), std::string::npos) << "B's record leaked to " << c.path;
            EXPECT_EQ(answer.body.find("for b only"), std::string::npos) << "B's message leaked to " << c.path;
        }
    }

    // Nothing of B's changed, and A got no message from itself.
    EXPECT_EQ(Get("/users/" + b.uid + ".json", b.Bearer()).body, bRecord);
    // The message has survived the refused PUT and DELETE rows if its text is still identical.
    EXPECT_EQ(Get("/messages/" + b.uid + "/mb.json", b.Bearer()).body, bMessage);
    EXPECT_EQ(Get("/messages/" + a.uid + "/forged.json", a.Bearer()).body, "null");

    // Refusals are logged without any token or key.
    const std::string log = server_.Log();
    // Finding this word first proves that the log was really read; the checks for absent secrets
    // below would also pass on an empty one.
    EXPECT_NE(log.find("refused"), std::string::npos);
    for (const auto& secret : {a.token, b.token, a.refresh, ForgedToken(a, b), std::string(kOperatorKey),
                               std::string("wrong-key-of-the-same-length-xx")}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << "a secret is in the log";
    }
}

TEST_F(AccessTest, TokenOfAnotherServerIsRefused) {
    std::string skip;
    // SetUp has already obtained a store in the same way, so a failure here counts as an error and
    // not as a reason to skip. Declared before the second server, this store also outlives it.
    auto otherStore = TestStore::Fresh(&skip);
    ASSERT_TRUE(otherStore) << skip;
    ServerProcess other;
    ASSERT_TRUE(other.Start(otherStore->ServerEnv(), otherStore->Dir() + "/server.log")) << other.Log();
    const auto json = nlohmann::json::parse(other.Call("POST", "/auth/anonymous").body);
    const std::string foreign = json["token"];
    const std::string uid = json["uid"];
    // The request goes to the fixture's server, with the path of the token's own user. The path
    // rule thus gives no ground for refusal, and 401 shows that the token itself was not accepted.
    EXPECT_EQ(Get("/users/" + uid + ".json", "Bearer " + foreign).status, 401);
}

// Token times are whole seconds: a 2 s token is good for at least 1 s.
class ShortTokenTest : public ApiTest {
protected:
    Env ExtraEnv() const override { return {{"WORDLACE_SERVER_TOKEN_LIFETIME", "2"}}; }
};

TEST_F(ShortTokenTest, ExpiredTokenIsRefusedAndRefreshGivesANewOne) {
    const Account a = SignIn();
    const std::string path = "/users/" + a.uid + ".json";
    ASSERT_EQ(Put(path, R"({"cash":3})", a.Bearer()).status, 200);
    // Long enough whatever the fraction of a second at sign-in: a token issued during second 10
    // runs to 12, and 3.1 s later the clock reads at least 13.
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    EXPECT_EQ(Get(path, a.Bearer()).status, 401);
    EXPECT_EQ(Put(path, R"({"cash":4})", a.Bearer()).status, 401);

    const Answer refreshed = Post("/auth/refresh", nlohmann::json{{"refresh", a.refresh}}.dump());
    ASSERT_EQ(refreshed.status, 200) << refreshed.body;
    const auto json = nlohmann::json::parse(refreshed.body);
    EXPECT_EQ(json["uid"], a.uid);
    EXPECT_EQ(json["expires_in"], 2);
    // The new token also lives for only 2 s, so it has to be used straight away.
    const Answer read = Get(path, "Bearer " + json["token"].get<std::string>());
    EXPECT_EQ(read.status, 200);
    // Still 3 and not 4, so the write with the expired token changed nothing.
    EXPECT_EQ(read.body, R"({"cash":3})");
}

} // namespace
} // namespace ServerTest
