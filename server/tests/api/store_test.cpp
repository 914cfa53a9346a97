// The store: the catalogue, purchases with signed receipts, restore.
#include "api_fixture.h"

#include "tokens.h"

namespace ServerTest {
namespace {

using nlohmann::json;

// The server gets this key through its settings and Receipt() signs with it again, so both sides
// must use the same constant for the signatures to match.
constexpr const char* kReceiptKey = "test-receipt-key-0b7e91c4a35d2f68";

class StoreTest : public ApiTest {
protected:
    Env ExtraEnv() const override { return {{"WORDLACE_SERVER_RECEIPT_KEY", kReceiptKey}}; }

    // A failed ASSERT leaves only this helper, not the calling test, which then goes on without
    // the product.
    void SetProduct(const std::string& id, const std::string& kind, const std::string& price = "1.99") {
        const Answer answer = Put("/store/products/" + id, json{{"kind", kind}, {"price", price}, {"currency", "USD"}}.dump(),
                                  OperatorAuth());
        ASSERT_EQ(answer.status, 200) << answer.body;
    }
    // The request is an id chosen by the caller. Sending the same one again means a retry of the
    // same purchase, a new one means a new purchase.
    Answer Buy(const Account& a, const std::string& product, const std::string& request) {
        return Post("/store/purchases", json{{"product", product}, {"request", request}}.dump(), a.Bearer());
    }
    // The receipt of a 200 answer, its signature checked; its payload parsed.
    json Receipt(const Answer& answer) {
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        // An answer with no receipt is reported below and gives a null json.
        EXPECT_EQ(answer.status, 200) << answer.body;
        const json body = json::parse(answer.body, nullptr, false);
        if (!body.contains("receipt")) {
            ADD_FAILURE() << answer.body;
            return {};
        }
        const json& receipt = body["receipt"];
        const std::string payload = receipt["payload"];
        // The signature covers the payload's exact text. It is therefore checked on the string as
        // received, before parsing, because writing the parsed json out again could change the
        // bytes.
        EXPECT_EQ(receipt["signature"], OnlineService::TokenSigner(kReceiptKey).Sign(payload));
        json parsed = json::parse(payload);
        // The id outside the signed text must equal the one inside it, so the two cannot name
        // different receipts.
        EXPECT_EQ(parsed["receipt"], receipt["id"]);
        return parsed;
    }
    json Receipts(const Account& a) {
        const Answer answer = Get("/store/receipts", a.Bearer());
        EXPECT_EQ(answer.status, 200) << answer.body;
        return json::parse(answer.body)["receipts"];
    }
};

TEST_F(StoreTest, TheOperatorKeepsTheCatalogueAndAnyoneReadsIt) {
    const Account a = SignIn();
    const std::string small = json{{"kind", "consumable"}, {"price", "1.99"}, {"currency", "USD"}, {"title", "Coins"}}.dump();
    // The same body is sent three times with only the caller changed: nobody gives 401, a
    // signed-in user 403, the operator 200.
    EXPECT_EQ(Put("/store/products/wordlace.coins.small", small).status, 401);
    EXPECT_EQ(Put("/store/products/wordlace.coins.small", small, a.Bearer()).status, 403);
    EXPECT_EQ(Put("/store/products/wordlace.coins.small", small, OperatorAuth()).status, 200);
    SetProduct("wordlace.noads", "non_consumable", "2.99");

    const json catalogue = json::parse(Get("/store/products").body);
    EXPECT_EQ(catalogue["mode"], "sandbox");
    ASSERT_EQ(catalogue["products"].size(), 2u) << catalogue.dump();
    // Comparing parsed json ignores the order of keys within the product but not the order of
    // products in the list.
    EXPECT_EQ(catalogue["products"][0],
              (json{{"id", "wordlace.coins.small"}, {"kind", "consumable"}, {"price", "1.99"}, {"currency", "USD"}, {"title", "Coins"}}));
    EXPECT_EQ(catalogue["products"][1]["id"], "wordlace.noads");

    // Each body breaks one rule and is otherwise well formed, so a 400 points to the rule named
    // beside it. The operator sends them, which rules out a refusal over rights.
    for (const auto& [body, why] : std::vector<std::pair<json, const char*>>{
             {{{"kind", "gift"}, {"price", "1"}, {"currency", "USD"}}, "unknown kind"},
             {{{"kind", "consumable"}, {"price", "-1"}, {"currency", "USD"}}, "negative price"},
             {{{"kind", "consumable"}, {"price", "1,99"}, {"currency", "USD"}}, "comma"},
             {{{"kind", "consumable"}, {"price", "1.99"}, {"currency", "usd"}}, "currency in lower case"},
             {{{"kind", "consumable"}, {"price", "1.99"}}, "no currency"}}) {
        EXPECT_EQ(Put("/store/products/x", body.dump(), OperatorAuth()).status, 400) << why;
    }
    // The body is the good one from above, so the refusal is due to the id: %2F is an encoded
    // slash.
    EXPECT_EQ(Put("/store/products/a%2Fb", small, OperatorAuth()).status, 400);

    EXPECT_EQ(Delete("/store/products/wordlace.noads", a.Bearer()).status, 403);
    EXPECT_EQ(Delete("/store/products/wordlace.noads", OperatorAuth()).status, 200);
    // Removing a product that is already gone answers 404, not a second 200.
    EXPECT_EQ(Delete("/store/products/wordlace.noads", OperatorAuth()).status, 404);
    EXPECT_EQ(json::parse(Get("/store/products").body)["products"].size(), 1u);
}

TEST_F(StoreTest, APurchaseAnswersASignedSandboxReceiptForTheUser) {
    SetProduct("wordlace.coins.small", "consumable");
    const Account a = SignIn();
    const json receipt = Receipt(Buy(a, "wordlace.coins.small", "req-00000001"));
    EXPECT_EQ(receipt["uid"], a.uid);
    EXPECT_EQ(receipt["product"], "wordlace.coins.small");
    EXPECT_EQ(receipt["kind"], "consumable");
    EXPECT_EQ(receipt["price"], "1.99");
    EXPECT_EQ(receipt["currency"], "USD");
    EXPECT_EQ(receipt["request"], "req-00000001");
    EXPECT_EQ(receipt["mode"], "sandbox");
    const json kept = Receipts(a);
    ASSERT_EQ(kept.size(), 1u);
    // The stored payload is compared as a whole with the one the purchase answered, so the list
    // must give back the same receipt and not a summary.
    EXPECT_EQ(json::parse(kept[0]["payload"].get<std::string>()), receipt);
}

TEST_F(StoreTest, ARetriedRequestAndAnOwnedItemAreNotBoughtTwice) {
    SetProduct("wordlace.coins.small", "consumable");
    SetProduct("wordlace.noads", "non_consumable");
    const Account a = SignIn();
    const json first = Receipt(Buy(a, "wordlace.coins.small", "req-retry-1"));
    const Answer again = Buy(a, "wordlace.coins.small", "req-retry-1");
    // The retry gets the first receipt back, the same id included, and "new" set to false tells
    // the client that nothing was bought this time.
    EXPECT_EQ(Receipt(again), first);
    EXPECT_FALSE(json::parse(again.body)["new"].get<bool>());
    // A used request id with another product is neither a retry nor a new purchase, so it is a
    // conflict.
    EXPECT_EQ(Buy(a, "wordlace.noads", "req-retry-1").status, 409);

    // A new request for a consumable buys again; for an owned item it does not.
    EXPECT_NE(Receipt(Buy(a, "wordlace.coins.small", "req-retry-2"))["receipt"], first["receipt"]);
    const json noAds = Receipt(Buy(a, "wordlace.noads", "req-noads-1"));
    // A new request id for a non-consumable the user already owns answers the receipt from the
    // first purchase.
    EXPECT_EQ(Receipt(Buy(a, "wordlace.noads", "req-noads-2"))["receipt"], noAds["receipt"]);
    // Six purchases were tried and three receipts remain: req-retry-1, req-retry-2 and
    // req-noads-1. The retry, the conflict and the second noads request added none.
    EXPECT_EQ(Receipts(a).size(), 3u);
}

TEST_F(StoreTest, PurchasesNeedAUserAKnownProductAndAWellFormedRequest) {
    SetProduct("wordlace.coins.small", "consumable");
    const Account a = SignIn();
    const std::string body = json{{"product", "wordlace.coins.small"}, {"request", "req-00000001"}}.dump();
    EXPECT_EQ(Post("/store/purchases", body).status, 401);
    // The operator is known to the server but is no user, so the answer is 403 and not 401.
    EXPECT_EQ(Post("/store/purchases", body, OperatorAuth()).status, 403);
    EXPECT_EQ(Get("/store/receipts").status, 401);
    EXPECT_EQ(Get("/store/receipts", OperatorAuth()).status, 403);
    // The request id is well formed here, so the 404 is about the product.
    EXPECT_EQ(Buy(a, "wordlace.coins.huge", "req-00000001").status, 404);
    // The product exists, so only the id can be at fault: one of five characters, one with spaces,
    // one of 65 letters, and one with slashes and dots.
    for (const std::string& request : std::vector<std::string>{"short", "has space 123", std::string(65, 'a'), "req/../x1"}) {
        EXPECT_EQ(Buy(a, "wordlace.coins.small", request).status, 400) << request;
    }
    EXPECT_EQ(Post("/store/purchases", R"({"product": 5, "request": "req-00000001"})", a.Bearer()).status, 400);
    EXPECT_EQ(Post("/store/purchases", "not json", a.Bearer()).status, 400);

    // One user's receipts are not another's, and requests are per user.
    Receipt(Buy(a, "wordlace.coins.small", "req-shared-1"));
    const Account b = SignIn();
    EXPECT_TRUE(Receipts(b).empty());
    // User b sends the id that user a has already used and still gets a receipt of their own, with
    // b's uid in it.
    EXPECT_EQ(Receipt(Buy(b, "wordlace.coins.small", "req-shared-1"))["uid"], b.uid);
    EXPECT_EQ(Receipts(a).size(), 1u);
}

// Unlike StoreTest, this fixture adds no receipt key to the server's settings.
class ClosedStoreTest : public ApiTest {};

TEST_F(ClosedStoreTest, WithoutAReceiptKeyNothingIsSold) {
    // The catalogue can still be filled without a key, so the 503 below comes from selling and not
    // from an unknown product.
    ASSERT_EQ(Put("/store/products/wordlace.coins.small", R"({"kind": "consumable", "price": "1.99", "currency": "USD"})",
                  OperatorAuth()).status, 200);
    const Account a = SignIn();
    const Answer answer = Post("/store/purchases", R"({"product": "wordlace.coins.small", "request": "req-00000001"})", a.Bearer());
    EXPECT_EQ(answer.status, 503) << answer.body;
    // The refused purchase must leave no receipt behind, and the list itself can still be read.
    EXPECT_EQ(json::parse(Get("/store/receipts", a.Bearer()).body)["receipts"].size(), 0u);
}

class StoreWriteLimitTest : public StoreTest {
protected:
    Env ExtraEnv() const override {
        // This override replaces the one in StoreTest and does not add to it, so the receipt key
        // has to be given again. Without it purchases would answer 503 and never reach the limit.
        return {{"WORDLACE_SERVER_RECEIPT_KEY", kReceiptKey}, {"WORDLACE_SERVER_USER_WRITE_RATE", "1"}};
    }
};

TEST_F(StoreWriteLimitTest, PurchasesCountAsTheUsersWrites) {
    SetProduct("wordlace.coins.small", "consumable");
    const Account a = SignIn();
    int limited = 0;
    for (int i = 0; i < 30 && limited == 0; ++i) {
        // Each pass uses a new id, req-limit-100, req-limit-101 and so on, so each is a real
        // purchase and not a retry.
        const Answer answer = Buy(a, "wordlace.coins.small", "req-limit-" + std::to_string(100 + i));
        if (answer.status == 429) ++limited;
        else EXPECT_EQ(answer.status, 200) << answer.body;
    }
    // The loop stops at the first 429, so limited is 1 if the limit was reached within 30
    // purchases and 0 if it was not.
    EXPECT_EQ(limited, 1);
}

} // namespace
} // namespace ServerTest
