// Anonymous sign-in and the refresh exchange.
#include "api_fixture.h"

#include "tree_path.h"

namespace ServerTest {
namespace {

class AuthTest : public ApiTest {};

TEST_F(AuthTest, SignInGivesDistinctUsersInThePinnedShape) {
    const Answer answer = Post("/auth/anonymous", "");
    ASSERT_EQ(answer.status, 200);
    const auto json = nlohmann::ordered_json::parse(answer.body);
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"uid", "token", "refresh", "expires_in"}));
    EXPECT_TRUE(OnlineService::IsValidSegment(json["uid"].get<std::string>()));
    EXPECT_GE(json["refresh"].get<std::string>().size(), 40u);
    EXPECT_EQ(json["expires_in"], 3600);

    const Account first = SignIn();
    const Account second = SignIn();
    EXPECT_NE(first.uid, second.uid);
    EXPECT_NE(first.token, second.token);
    EXPECT_NE(first.refresh, second.refresh);
}

TEST_F(AuthTest, RefreshKeepsTheUserAndTheTokenWorks) {
    const Account a = SignIn();
    ASSERT_EQ(Put("/users/" + a.uid + ".json", R"({"cash":9})", a.Bearer()).status, 200);
    const Answer answer = Post("/auth/refresh", nlohmann::json{{"refresh", a.refresh}}.dump());
    ASSERT_EQ(answer.status, 200) << answer.body;
    const auto json = nlohmann::json::parse(answer.body);
    EXPECT_EQ(json["uid"], a.uid);
    EXPECT_EQ(json["refresh"], a.refresh);
    EXPECT_EQ(Get("/users/" + a.uid + ".json", "Bearer " + json["token"].get<std::string>()).body, R"({"cash":9})");
}

TEST_F(AuthTest, BadRefreshRequestsAreRefused) {
    const Account a = SignIn();
    const struct {
        std::string body;
        int status;
    } cases[] = {
        {"", 400},
        {"not json", 400},
        {"[]", 400},
        {"{}", 400},
        {R"({"refresh":5})", 400},
        {R"({"refresh":"unknown-refresh-token"})", 401},
        {nlohmann::json{{"refresh", a.token}}.dump(), 401},
        {nlohmann::json{{"refresh", a.refresh + "x"}}.dump(), 401},
    };
    for (const auto& c : cases) {
        const Answer answer = Post("/auth/refresh", c.body);
        EXPECT_EQ(answer.status, c.status) << c.body << " -> " << answer.body;
        EXPECT_EQ(answer.body.find("\"token\""), std::string::npos) << answer.body;
    }
}

TEST_F(AuthTest, RefreshTokensAreStoredOnlyAsHashes) {
    const Account a = SignIn();
    const std::string stored = store_->RawContent();
    ASSERT_NE(stored.find(a.uid), std::string::npos) << "the account should be in the store";
    EXPECT_EQ(stored.find(a.refresh), std::string::npos);
}

} // namespace
} // namespace ServerTest
