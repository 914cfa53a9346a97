// wordlace-admin against a running server.
#include "api_fixture.h"

#include "message_record.h"

namespace ServerTest {
namespace {

using nlohmann::ordered_json;

// Runs the admin program as a separate process against the fixture's server and judges it by exit
// status, output and what the server then answers over HTTP. Admin builds the command line and
// environment, and Messages reads a player's inbox with that player's own token, so an effect is
// seen as the player would see it. The tests go through messages, user records, config, push,
// event counts, advert campaigns and store products. Exit status 0 is success, 2 is bad use such
// as a wrong option value or no key, and 1 is a well-formed command that was refused.
class AdminTest : public ApiTest {
protected:
    // Several tests parse output whole as JSON, so it must hold nothing but the command's result.
    struct Run {
        int status;
        std::string output;
    };

    // Callers pass only what follows the server address. The operator key travels in the
    // environment and not among the arguments.
    Run Admin(const std::vector<std::string>& args, const std::string& key = kOperatorKey) {
        std::vector<std::string> argv = {ADMIN_BINARY, "--server", "127.0.0.1:" + std::to_string(server_.Port())};
        argv.insert(argv.end(), args.begin(), args.end());
        // Both directories lie inside the test's store, so settings looked up there cannot come
        // from the account that runs the tests.
        Env env = {{"HOME", store_->Dir()}, {"XDG_CONFIG_HOME", store_->Dir() + "/config"}};
        // An empty key leaves the variable out altogether, which is how the case without a key is
        // made.
        if (!key.empty()) {
            env["WORDLACE_SERVER_OPERATOR_KEY"] = key;
        }
        Run run{};
        run.status = RunProgram(argv, store_->Dir() + "/admin.log", &env, &run.output);
        return run;
    }

    // An empty inbox reads as JSON null, on which contains() answers false. The ordered type keeps
    // the members in the order the server sent them, which the shape test compares.
    ordered_json Messages(const Account& who) {
        return ordered_json::parse(Get("/messages/" + who.uid + ".json", who.Bearer()).body);
    }
};

TEST_F(AdminTest, SendsAMessageInTheInboxShape) {
    const Account a = SignIn();
    // Type, time, expiry and the remaining members are left out on purpose, so the checks below
    // also pin what the command fills in: type 1 and 7 days.
    const Run sent = Admin({"message", "send", "--to", a.uid, "--cash", "100", "--msg", "<color=red>코인 100</color> 선물", "--id", "gift1"});
    ASSERT_EQ(sent.status, 0) << ReadFile(store_->Dir() + "/admin.log");
    const ordered_json messages = Messages(a);
    ASSERT_TRUE(messages.contains("gift1")) << messages.dump();
    const ordered_json& message = messages["gift1"];
    std::vector<std::string> keys;
    for (const auto& [key, value] : message.items()) {
        keys.push_back(key);
    }
    // Comparing vectors checks the order of the members as well as their names, and hint, accept
    // and url must be there although they were not given.
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "msg", "tm", "expire_day", "cash", "hint", "accept", "url"}));
    EXPECT_EQ(message["type"], 1);
    EXPECT_EQ(message["cash"], 100);
    EXPECT_EQ(message["expire_day"], 7);
    EXPECT_EQ(message["msg"], "<color=red>코인 100</color> 선물");
    // The time was filled in during the run, so only its form can be checked, not its value.
    EXPECT_TRUE(OnlineService::ParseLocalTimeText(message["tm"]).has_value()) << message["tm"];
}

TEST_F(AdminTest, SendsToAllListsDeletesAndShows) {
    const Account a = SignIn();
    const Account b = SignIn();
    const Account c = SignIn();
    // The three accounts must exist before this call, because "all" can only reach users known at
    // that moment.
    ASSERT_EQ(Admin({"message", "send", "--to", "all", "--type", "2", "--cash", "5", "--msg", "hello", "--url", "https://example.org/news",
                     "--tm", "2026-01-02 03:04:05", "--id", "news1"}).status, 0);
    for (const auto& who : {a, b, c}) {
        const ordered_json messages = Messages(who);
        ASSERT_TRUE(messages.contains("news1")) << who.uid;
        EXPECT_EQ(messages["news1"]["url"], "https://example.org/news");
        EXPECT_EQ(messages["news1"]["tm"], "2026-01-02 03:04:05");
    }
    const Run listed = Admin({"message", "list", a.uid});
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.output.find("news1"), std::string::npos) << listed.output;
    EXPECT_EQ(Admin({"message", "delete", a.uid, "news1"}).status, 0);
    // news1 was A's only message, so removing it leaves nothing at the path and the answer is
    // null. B's copy, checked next, must not go with it.
    EXPECT_EQ(Get("/messages/" + a.uid + ".json", a.Bearer()).body, "null");
    EXPECT_TRUE(Messages(b).contains("news1"));

    ASSERT_EQ(Put("/users/" + a.uid + ".json", R"({"cash":31,"hint":2})", a.Bearer()).status, 200);
    const Run shown = Admin({"user", "show", a.uid});
    EXPECT_EQ(shown.status, 0);
    // Parsing both sides ignores spacing in the printed text, but the ordered type still compares
    // the order of the members.
    EXPECT_EQ(ordered_json::parse(shown.output), ordered_json::parse(R"({"cash":31,"hint":2})"));
}

TEST_F(AdminTest, SetsConfigAndSendsPush) {
    const Account a = SignIn();
    ASSERT_EQ(Admin({"config", "set", "MARKET_VERSION_AOS", "1.4.0"}).status, 0);
    ASSERT_EQ(Admin({"config", "set", "ENABLE_GOOGLE_PLAY", "false"}).status, 0);
    ASSERT_EQ(Admin({"config", "unset", "ENABLE_GOOGLE_PLAY"}).status, 0);
    // This is compared as exact text: the version is stored as a JSON string, the unset name is
    // gone rather than null, and the config can be read without signing in.
    EXPECT_EQ(Get("/config").body, R"({"MARKET_VERSION_AOS":"1.4.0"})");

    // Subscribing comes before the send, so that A counts among the receivers of the topic when
    // the notification goes out.
    ASSERT_EQ(Post("/push/subscribe", R"({"topic":"/topics/all"})", a.Bearer()).status, 200);
    ASSERT_EQ(Admin({"push", "send", "--to", "/topics/all", "--title", "T", "--body", "B"}).status, 0);
    const auto polled = nlohmann::json::parse(Get("/push/poll", a.Bearer()).body);
    ASSERT_EQ(polled["notifications"].size(), 1u);
    EXPECT_EQ(polled["notifications"][0]["notification"]["title"], "T");
}

TEST_F(AdminTest, RefusesBadUseAndWrongKeys) {
    const Account a = SignIn();
    // Each row has a single thing wrong, so its status can have only one cause. The uid is a real
    // one where it is not itself the fault. A missing key gives 2, whereas a wrong key is proper
    // use that fails, which gives 1.
    const struct {
        std::vector<std::string> args;
        std::string key;
        int status;
    } cases[] = {
        {{"message", "send", "--to", a.uid, "--msg", "x", "--type", "3"}, kOperatorKey, 2},
        {{"message", "send", "--to", a.uid, "--msg", "x", "--tm", "yesterday"}, kOperatorKey, 2},
        {{"message", "send", "--to", a.uid, "--msg", "x", "--cash", "-5"}, kOperatorKey, 2},
        {{"message", "send", "--to", "../x", "--msg", "x"}, kOperatorKey, 2},
        {{"message", "send", "--to", a.uid}, kOperatorKey, 2},
        {{"message", "send", "--to", a.uid, "--msg", "x", "--colour", "red"}, kOperatorKey, 2},
        {{"nonsense"}, kOperatorKey, 2},
        {{"user", "show", a.uid}, "", 2},
        {{"user", "show", a.uid}, "a-wrong-operator-key-000000000", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Admin(c.args, c.key).status, c.status) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
    }
    // None of the refused sends may have left a message behind.
    EXPECT_EQ(Get("/messages/" + a.uid + ".json", a.Bearer()).body, "null");
}

TEST_F(AdminTest, TheAdminCommandPrintsTheCounts) {
    const Account a = SignIn();
    ASSERT_EQ(Post("/events", R"({"events": [{"name": "share", "time": "2026-12-24T12:00:00"}, {"name": "share", "time": "2026-12-24T12:01:00"}]})",
                   a.Bearer())
                  .status,
              200);
    const Run run = Admin({"events"});
    ASSERT_EQ(run.status, 0) << run.output;
    // Both events carry the same name and day, so they must be added up into one count of 2. The
    // space after the colon in the text searched for ties the last check to indented JSON output.
    EXPECT_NE(run.output.find("2026-12-24"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("share"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"count\": 2"), std::string::npos) << run.output;
}


TEST_F(AdminTest, AddsListsAndRemovesAdvertCampaigns) {
    const Run added = Admin({"ads", "add", "--kind", "rewarded", "--title", "A gift every day", "--text", "Daily bonus",
                             "--link", "https://wordlace.example.org/", "--picture",
                             "https://wordlace.example.org/gift.png", "--seconds", "5", "--weight", "2"});
    ASSERT_EQ(added.status, 0) << added.output;
    // The id is known only from the command's output and is needed for the removal below.
    const auto id = ordered_json::parse(added.output)["id"].get<std::int64_t>();
    EXPECT_NE(Admin({"ads", "add", "--kind", "rewarded", "--title", "x", "--link", "https://e.org/", "--picture",
                     "https://e.org/p.png"})
                  .status,
              0)
        << "a rewarded campaign needs its seconds";

    const Run listed = Admin({"ads", "list"});
    ASSERT_EQ(listed.status, 0) << listed.output;
    const ordered_json campaigns = ordered_json::parse(listed.output)["campaigns"];
    // One campaign and not two: the add without seconds must have stored nothing.
    ASSERT_EQ(campaigns.size(), 1u);
    EXPECT_EQ(campaigns[0]["title"], "A gift every day");
    EXPECT_EQ(campaigns[0]["seconds"], 5);
    EXPECT_EQ(campaigns[0]["weight"], 2);
    EXPECT_EQ(campaigns[0]["impressions"], 0);

    EXPECT_EQ(Admin({"ads", "remove", std::to_string(id)}).status, 0);
    // Removing the same id again has to fail, which shows that the first removal really took the
    // campaign away.
    EXPECT_NE(Admin({"ads", "remove", std::to_string(id)}).status, 0);
    EXPECT_EQ(ordered_json::parse(Admin({"ads", "list"}).output)["campaigns"].size(), 0u);
}

TEST_F(AdminTest, SetsListsAndRemovesStoreProducts) {
    ASSERT_EQ(Admin({"store", "set", "wordlace.noads", "--kind", "non_consumable", "--price", "2.99", "--currency", "USD",
                     "--title", "No ads"}).status, 0) << ReadFile(store_->Dir() + "/admin.log");
    const Run listed = Admin({"store", "list"});
    ASSERT_EQ(listed.status, 0);
    // The quotes belong to the text searched for. They make the id match as a whole and show that
    // the price is kept as text, not as a number.
    EXPECT_NE(listed.output.find("\"wordlace.noads\""), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("\"2.99\""), std::string::npos) << listed.output;
    // An unknown kind is reported as a refused command, but an id with a slash as bad use, hence 1
    // here and 2 on the next line.
    EXPECT_EQ(Admin({"store", "set", "wordlace.noads", "--kind", "gift", "--price", "2.99", "--currency", "USD"}).status, 1);
    EXPECT_EQ(Admin({"store", "set", "a/b", "--kind", "consumable", "--price", "1", "--currency", "USD"}).status, 2);
    EXPECT_EQ(Admin({"store", "remove", "wordlace.noads"}).status, 0);
    EXPECT_EQ(ordered_json::parse(Get("/store/products").body)["products"].size(), 0u);
}

} // namespace
} // namespace ServerTest
