// Anonymous sign-in and the refresh exchange.
#include "api_fixture.h"

#include "tree_path.h"

#include <chrono>
#include <thread>

namespace ServerTest {
namespace {

// Signs in anonymously, exchanges refresh tokens and revokes users over HTTP, checking which
// tokens still work after each step. Most tests run with the server's default lifetimes; the
// expiry test has a fixture with a very short one. The last test looks into the raw store instead
// of asking the server.
class AuthTest : public ApiTest {};

TEST_F(AuthTest, SignInGivesDistinctUsersInThePinnedShape) {
    const Answer answer = Post("/auth/anonymous", "");
    ASSERT_EQ(answer.status, 200);
    const auto json = nlohmann::ordered_json::parse(answer.body);
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) {
        keys.push_back(key);
    }
    // The order of the members is part of the check, which is why the answer is parsed into the
    // ordered type.
    EXPECT_EQ(keys, (std::vector<std::string>{"uid", "token", "refresh", "expires_in"}));
    // The uid is used as one piece of paths such as /users/<uid>.json, so it has to be valid
    // there.
    EXPECT_TRUE(OnlineService::IsValidSegment(json["uid"].get<std::string>()));
    EXPECT_GE(json["refresh"].get<std::string>().size(), 40u);
    EXPECT_EQ(json["expires_in"], 3600);

    const Account first = SignIn();
    const Account second = SignIn();
    EXPECT_NE(first.uid, second.uid);
    EXPECT_NE(first.token, second.token);
    EXPECT_NE(first.refresh, second.refresh);
}

// Each refresh token works once; the one just replaced works again for a
// short while, for a client whose answer was lost.
TEST_F(AuthTest, RefreshRotatesAndARetriedRefreshKeepsTheUser) {
    const Account a = SignIn();
    ASSERT_EQ(Put("/users/" + a.uid + ".json", R"({"cash":9})", a.Bearer()).status, 200);
    // A refused exchange gives its status with an empty account. The status is tested before the
    // uid, so an error body is never searched for one.
    const auto refresh = [&](const std::string& token) {
        const Answer answer = Post("/auth/refresh", nlohmann::json{{"refresh", token}}.dump());
        const auto json = nlohmann::json::parse(answer.body, nullptr, false);
        EXPECT_TRUE(answer.status != 200 || json["uid"] == a.uid) << answer.body;
        return std::pair(answer.status, answer.status == 200 ? Account{a.uid, json["token"], json["refresh"]} : Account{});
    };
    const auto [firstStatus, first] = refresh(a.refresh);
    ASSERT_EQ(firstStatus, 200);
    EXPECT_NE(first.refresh, a.refresh);
    EXPECT_EQ(Get("/users/" + a.uid + ".json", first.Bearer()).body, R"({"cash":9})");
    // The answer above "was lost": the old token, sent again, still works.
    const auto [retryStatus, retried] = refresh(a.refresh);
    ASSERT_EQ(retryStatus, 200);
    EXPECT_NE(retried.refresh, first.refresh);
    // Call the tokens R0 to R3. R0 gave R1, then R0 again gave R2, which dropped the unused R1.
    // Using R2 here gives R3, so R0 is now two steps back, and only R3 and the just replaced R2
    // are left.
    const auto [nextStatus, next] = refresh(retried.refresh);
    EXPECT_EQ(nextStatus, 200);
    EXPECT_EQ(refresh(first.refresh).first, 401) << "a token replaced before it was used";
    EXPECT_EQ(refresh(a.refresh).first, 401) << "a token two rotations old";
    EXPECT_EQ(refresh(next.refresh).first, 200);
}

TEST_F(AuthTest, RevokedUsersLoseBothTheirTokens) {
    const Account a = SignIn();
    const Account b = SignIn();
    ASSERT_EQ(Put("/users/" + a.uid + ".json", "1", a.Bearer()).status, 200);
    const std::string body = nlohmann::json{{"uid", a.uid}}.dump();
    // The attempt by a player comes first and must fail, so the revocation that counts is the
    // operator's.
    EXPECT_EQ(Post("/admin/revoke", body, a.Bearer()).status, 403);
    EXPECT_EQ(Post("/admin/revoke", nlohmann::json{{"uid", "no-such-user"}}.dump(), OperatorAuth()).status, 404);
    ASSERT_EQ(Post("/admin/revoke", body, OperatorAuth()).status, 200);
    EXPECT_EQ(Get("/users/" + a.uid + ".json", a.Bearer()).status, 401);
    EXPECT_EQ(Post("/auth/refresh", nlohmann::json{{"refresh", a.refresh}}.dump()).status, 401);
    // B's token keeps working, so a revocation reaches only the user it names.
    EXPECT_EQ(Put("/users/" + b.uid + ".json", "2", b.Bearer()).status, 200);
    // The operator still sees the data; only the sessions end.
    EXPECT_EQ(Get("/users/" + a.uid + ".json", OperatorAuth()).body, "1");
}

class RefreshExpiryTest : public ApiTest {
protected:
    Env ExtraEnv() const override { return {{"WORDLACE_SERVER_REFRESH_LIFETIME", "1"}}; }
};

TEST_F(RefreshExpiryTest, AnUnusedRefreshTokenExpires) {
    const Account a = SignIn();
    // Covers the 1 s lifetime, up to a second lost to rounding, and a small margin.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    const Answer answer = Post("/auth/refresh", nlohmann::json{{"refresh", a.refresh}}.dump());
    EXPECT_EQ(answer.status, 401);
    // An unknown token gets 401 too, so the text is needed to tell that age was the reason.
    EXPECT_NE(answer.body.find("expired"), std::string::npos) << answer.body;
}

TEST_F(AuthTest, BadRefreshRequestsAreRefused) {
    const Account a = SignIn();
    // A body without a refresh string gives 400; a string that matches no refresh token gives 401.
    // The access token counts as such a string, and so does a real refresh token with one
    // character added.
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
    // Finding the uid shows that the raw content covers the account; without that, the missing
    // token would prove nothing.
    ASSERT_NE(stored.find(a.uid), std::string::npos) << "the account should be in the store";
    EXPECT_EQ(stored.find(a.refresh), std::string::npos);
}

} // namespace
} // namespace ServerTest
