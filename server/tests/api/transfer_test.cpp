// Moving an account with a transfer code.
#include "api_fixture.h"

namespace ServerTest {
namespace {

class TransferTest : public ApiTest {
protected:
    // Each call asks for a new code; 24 * 60 * 60 is 86400 seconds, one day.
    std::string MakeCode(const Account& a) {
        const Answer answer = Post("/auth/transfer", "{}", a.Bearer());
        EXPECT_EQ(answer.status, 200) << answer.body;
        const auto json = nlohmann::json::parse(answer.body);
        EXPECT_EQ(json["expires_in"], 24 * 60 * 60);
        return json["code"].get<std::string>();
    }
    Answer Redeem(const std::string& code) {
        return Post("/auth/transfer/redeem", nlohmann::json{{"code", code}}.dump());
    }
};

TEST_F(TransferTest, ACodeSignsInAsTheAccountOnceAndRetiresTheOldRefreshToken) {
    const Account a = SignIn();
    ASSERT_EQ(Put("/users/" + a.uid + ".json", R"({"cash":1200})", a.Bearer()).status, 200);
    const std::string code = MakeCode(a);
    // Three groups of four characters and two dashes make 14.
    EXPECT_EQ(code.size(), 14u) << code;  // ABCD-EFGH-JKLM

    // Typed in lower case and without the dashes on the other machine.
    std::string typed;
    for (const char c : code) {
        // The cast to unsigned char matters because tolower is undefined for negative values,
        // which a plain char can hold. ABCD-EFGH-JKLM becomes abcdefghjklm, 12 characters.
        if (c != '-') typed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const Answer redeemed = Redeem(typed);
    ASSERT_EQ(redeemed.status, 200) << redeemed.body;
    const auto json = nlohmann::json::parse(redeemed.body);
    EXPECT_EQ(json["uid"], a.uid);
    EXPECT_NE(json["refresh"], a.refresh);
    // The new token reads what the old one wrote, so the data stayed with the account and did not
    // have to be copied.
    EXPECT_EQ(Get("/users/" + a.uid + ".json", "Bearer " + json["token"].get<std::string>()).body, R"({"cash":1200})");

    // The code was redeemed in its typed form and is refused here in its printed form, so both
    // spellings count as one code.
    EXPECT_EQ(Redeem(code).status, 403) << "a code is single use";
    EXPECT_EQ(Post("/auth/refresh", nlohmann::json{{"refresh", a.refresh}}.dump()).status, 401)
        << "the account lives on the machine that redeemed it";
    EXPECT_EQ(Post("/auth/refresh", nlohmann::json{{"refresh", json["refresh"]}}.dump()).status, 200);
}

TEST_F(TransferTest, CodesNeedAUserAndRedeemRefusesWhatIsNotACode) {
    EXPECT_EQ(Post("/auth/transfer", "{}").status, 401);
    const Account a = SignIn();
    const std::string first = MakeCode(a);
    const std::string second = MakeCode(a);
    EXPECT_NE(first, second);
    const struct {
        std::string body;
        int status;
    } cases[] = {
        {"", 400},
        {"{}", 400},
        {R"({"code":12})", 400},
        {R"({"code":"ABCD"})", 400},
        {R"({"code":"ABCD-EFGH-JKL1"})", 400},
        {R"({"code":"ABCD-EFGH-JKLI"})", 400},
        {R"({"code":"ABCD-EFGH-JKLM"})", 403},
    };
    for (const auto& c : cases) {
        const Answer answer = Post("/auth/transfer/redeem", c.body);
        EXPECT_EQ(answer.status, c.status) << c.body << " -> " << answer.body;
        // Whatever the status, a refusal must not carry a token.
        EXPECT_EQ(answer.body.find("\"token\""), std::string::npos) << answer.body;
    }
    // Both codes still work (each once).
    EXPECT_EQ(Redeem(second).status, 200);
    // Making the second code did not cancel the first, and neither did redeeming the second.
    EXPECT_EQ(Redeem(first).status, 200);
}

TEST_F(TransferTest, CodesAreStoredOnlyAsHashes) {
    const Account a = SignIn();
    const std::string code = MakeCode(a);
    std::string letters;
    for (const char c : code) {
        if (c != '-') letters += c;
    }
    // The search uses the code without its dashes, since a copy stored that way would be missed
    // when looking for the printed form.
    EXPECT_EQ(store_->RawContent().find(letters), std::string::npos);
}

} // namespace
} // namespace ServerTest
