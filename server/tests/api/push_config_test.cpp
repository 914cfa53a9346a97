// Remote configuration and push notifications.
#include "api_fixture.h"

namespace ServerTest {
namespace {

using nlohmann::json;

class ConfigTest : public ApiTest {};

// A PUT merges into what is stored and does not replace it. Answers are compared as text, so key
// order and spacing count too.
TEST_F(ConfigTest, OperatorSetsValuesEveryoneReadsThem) {
    EXPECT_EQ(Get("/config").body, "{}");
    const Answer set = Put("/config", R"({"MIN_VERSION_AOS":"1.2.0","NATIVE_AD_ACTIVATE":"true"})", OperatorAuth());
    ASSERT_EQ(set.status, 200) << set.body;
    EXPECT_EQ(set.body, R"({"MIN_VERSION_AOS":"1.2.0","NATIVE_AD_ACTIVATE":"true"})");
    // Null removes MIN_VERSION_AOS, the new key is added, and NATIVE_AD_ACTIVATE stays although
    // this body does not mention it.
    ASSERT_EQ(Put("/config", R"({"MIN_VERSION_AOS":null,"REDIRECT_URL_AOS":"market://details"})", OperatorAuth()).status, 200);
    EXPECT_EQ(Get("/config").body, R"({"NATIVE_AD_ACTIVATE":"true","REDIRECT_URL_AOS":"market://details"})");
}

TEST_F(ConfigTest, RefusesBadValuesAndNonOperators) {
    const Account a = SignIn();
    // The 400 rows carry the operator's credentials, so only the body can be at fault. The last
    // two rows turn that round: the body is good and the caller is wrong, 403 for a known user and
    // 401 for nobody.
    const struct {
        std::string body;
        std::string auth;
        int status;
    } cases[] = {
        {R"({"A":5})", OperatorAuth(), 400},
        {R"({"bad name":"x"})", OperatorAuth(), 400},
        {R"({"A":{"b":"c"}})", OperatorAuth(), 400},
        {R"(["A"])", OperatorAuth(), 400},
        {R"({"A":"x"})", a.Bearer(), 403},
        {R"({"A":"x"})", "", 401},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Put("/config", c.body, c.auth).status, c.status) << c.body;
    }
    // Covers the rows with a good body as well: had a refused caller's write gone through, "A"
    // would be listed here.
    EXPECT_EQ(Get("/config").body, "{}");
}

class PushTest : public ApiTest {
protected:
    // Fetches the notifications with an id above `after`; 0 asks for the whole list. The status
    // check is an EXPECT because ASSERT cannot be used in a function that returns a value. Parsing
    // has exceptions switched off, so an answer that is not JSON gives a discarded value and does
    // not throw here.
    json Poll(const Account& who, std::int64_t after = 0) {
        const Answer answer = Get("/push/poll?after=" + std::to_string(after), who.Bearer());
        EXPECT_EQ(answer.status, 200) << answer.body;
        return json::parse(answer.body, nullptr, false);
    }
};

// A is reached through a topic and B through the uid alone, without registering or subscribing.
// Both messages are sent before anyone polls, so each poll also shows that the other's message was
// kept out.
TEST_F(PushTest, TopicAndDirectNotificationsReachOnlyTheirReceivers) {
    const Account a = SignIn();
    const Account b = SignIn();
    const Answer registered = Post("/push/register", "", a.Bearer());
    ASSERT_EQ(registered.status, 200);
    EXPECT_FALSE(json::parse(registered.body)["registration"].get<std::string>().empty());
    ASSERT_EQ(Post("/push/subscribe", R"({"topic":"/topics/all"})", a.Bearer()).status, 200);

    const Answer toAll = Post("/push/send", R"({"to":"/topics/all","title":"New puzzles","body":"Come back","data":{"k":"v"}})", OperatorAuth());
    ASSERT_EQ(toAll.status, 200) << toAll.body;
    // Kept to check "last" and to serve as the cursor of the next poll.
    const std::int64_t allId = json::parse(toAll.body)["id"];
    const Answer toB = Post("/push/send", json{{"to", b.uid}, {"title", "Hi"}, {"body", "Just you"}}.dump(), OperatorAuth());
    ASSERT_EQ(toB.status, 200);

    const json forA = Poll(a);
    ASSERT_EQ(forA["notifications"].size(), 1u) << forA.dump();
    EXPECT_EQ(forA["notifications"][0]["from"], "/topics/all");
    // Compared as parsed JSON, so key order does not matter, but a lost or added field does.
    EXPECT_EQ(forA["notifications"][0]["notification"], json::parse(R"({"title":"New puzzles","body":"Come back","data":{"k":"v"}})"));
    // The message to B was sent later, yet "last" stays at the newest one A received.
    EXPECT_EQ(forA["last"], allId);
    // The cursor is exclusive: handing back "last" does not repeat that notification.
    EXPECT_TRUE(Poll(a, allId)["notifications"].empty());

    const json forB = Poll(b);
    ASSERT_EQ(forB["notifications"].size(), 1u) << forB.dump();
    // A direct message names "operator" as its source, where a topic message names the topic.
    EXPECT_EQ(forB["notifications"][0]["from"], "operator");
    EXPECT_EQ(forB["notifications"][0]["notification"]["body"], "Just you");

    // A later subscriber gets what is sent from then on, not the history.
    const Account c = SignIn();
    ASSERT_EQ(Post("/push/subscribe", R"({"topic":"/topics/all"})", c.Bearer()).status, 200);
    EXPECT_TRUE(Poll(c)["notifications"].empty());
    ASSERT_EQ(Post("/push/send", R"({"to":"/topics/all","title":"t","body":"second"})", OperatorAuth()).status, 200);
    // C subscribed between the two topic messages and gets only the second.
    EXPECT_EQ(Poll(c)["notifications"].size(), 1u);
    // A polls from 0 again and finds both, the first included: reading a notification does not use
    // it up.
    EXPECT_EQ(Poll(a)["notifications"].size(), 2u);
}

TEST_F(PushTest, RefusesBadRequests) {
    const Account a = SignIn();
    // In the 400 rows the caller is allowed and the request is malformed; in the 401 and 403 rows
    // the request is well formed and the caller is wrong. The operator is refused on subscribe,
    // just as a user is on send.
    const struct {
        std::string method;
        std::string path;
        std::string body;
        std::string auth;
        int status;
    } cases[] = {
        {"POST", "/push/subscribe", R"({"topic":"all"})", a.Bearer(), 400},
        {"POST", "/push/subscribe", R"({"topic":"/topics/../x"})", a.Bearer(), 400},
        {"POST", "/push/subscribe", R"({"topic":"/topics/all"})", "", 401},
        {"POST", "/push/subscribe", R"({"topic":"/topics/all"})", OperatorAuth(), 403},
        {"POST", "/push/register", "", "", 401},
        {"GET", "/push/poll?after=x", "", a.Bearer(), 400},
        {"GET", "/push/poll?after=-1", "", a.Bearer(), 400},
        {"GET", "/push/poll", "", "", 401},
        {"POST", "/push/send", R"({"to":"/topics/all","title":"t","body":"b"})", a.Bearer(), 403},
        {"POST", "/push/send", R"({"to":"/topics/all","title":"t"})", OperatorAuth(), 400},
        {"POST", "/push/send", R"({"to":"no such/topic","title":"t","body":"b"})", OperatorAuth(), 400},
        {"POST", "/push/send", R"({"to":"/topics/all","title":"t","body":"b","data":[1]})", OperatorAuth(), 400},
    };
    for (const auto& c : cases) {
        // Call takes the authorization before the body, the reverse of the field order in the
        // table.
        EXPECT_EQ(server_.Call(c.method, c.path, c.auth, c.body).status, c.status) << c.method << " " << c.path << " " << c.body;
    }
}

} // namespace
} // namespace ServerTest
