// Per-user limits: stored bytes (413), write rate and sign-ups per address
// (429 with Retry-After); large reads leave in pieces.
#include "api_fixture.h"
#include "raw_connection.h"

namespace ServerTest {
namespace {

// Small enough to be filled in a few writes: 65536 bytes are 16 pieces of 4 KiB.
constexpr int kQuota = 64 * 1024;

class QuotaTest : public ApiTest {
protected:
    // The numbers asserted below follow from these settings. Two writes a second allow a burst of
    // 20, and three sign-ups a minute give one back every 20 seconds.
    Env ExtraEnv() const override {
        return {{"WORDLACE_SERVER_USER_QUOTA", std::to_string(kQuota)}, {"WORDLACE_SERVER_USER_WRITE_RATE", "2"},
                {"WORDLACE_SERVER_SIGNUP_RATE", "3"}};
    }
    // A JSON string of exactly `size` bytes, quotes included: Blob(4) is "qq" in its quotes. The
    // size must be at least 2, or the subtraction wraps round.
    static std::string Blob(std::size_t size) { return "\"" + std::string(size - 2, 'q') + "\""; }
};

// Makes at most 18 writes as the user, fewer than the burst of 20, so the rate limit cannot answer
// 429 before the quota answers 413.
TEST_F(QuotaTest, AUserCannotStoreMoreThanTheQuota) {
    const Account user = SignIn();
    const std::string root = "/users/" + user.uid;
    EXPECT_EQ(Put(root + ".json", Blob(kQuota + 1), user.Bearer()).status, 413);
    // Sub-path writes count the whole subtree: 4 KiB pieces until refused.
    int stored = 0;
    int status = 200;
    // Ends at the first refusal; the 40 only bounds the loop if no refusal comes.
    for (int i = 0; i < 40 && status == 200; ++i) {
        status = Put(root + "/part" + std::to_string(i) + ".json", Blob(4096), user.Bearer()).status;
        stored += status == 200;
    }
    EXPECT_EQ(status, 413);
    EXPECT_EQ(stored, kQuota / 4096); // exactly the quota; one more byte would not do
    const Answer all = Get(root + ".json", user.Bearer());
    EXPECT_EQ(all.status, 200);
    // The 512 leaves room for the names and punctuation around the values: 16 parts need 151 bytes
    // for keys, commas and braces.
    EXPECT_LE(all.body.size(), static_cast<std::size_t>(kQuota) + 512);
    // Parts are numbered from 0, so after 16 accepted ones `stored` is also the number of the
    // refused part, part16.
    EXPECT_EQ(Get(root + "/part" + std::to_string(stored) + ".json", user.Bearer()).body, "null") << "the refused write was kept";
    // The operator is not limited by it.
    EXPECT_EQ(Put("/messages/" + user.uid + "/big.json", Blob(kQuota * 2), OperatorAuth()).status, 200);
}

TEST_F(QuotaTest, FastWritersAndSignUpsAreToldWhenToComeBack) {
    const Account user = SignIn();
    const std::string path = "/users/" + user.uid + ".json";
    // One connection kept open makes the writes fast enough to outrun the refill; server_.Call
    // sets up a new client each time.
    RawConnection connection(server_.Port());
    RawAnswer answer;
    int accepted = 0;
    for (int i = 0; i < 100; ++i) {
        // Each body is its own number, so the stored value tells which write came last.
        ASSERT_TRUE(connection.Send(RawRequest("PUT", path, user.Bearer(), std::to_string(i))));
        answer = connection.Next();
        if (answer.Status() != 200) {
            break;
        }
        ++accepted;
    }
    EXPECT_EQ(answer.Status(), 429) << answer.head;
    EXPECT_GE(accepted, 20); // a burst of ten seconds' worth
    // Ten writes beyond the burst would take five seconds of refill at two a second.
    EXPECT_LT(accepted, 30);
    EXPECT_TRUE(answer.HasHeader("Retry-After: 1")) << answer.head;
    // With 20 accepted the bodies ran from 0 to 19, so 19 must be stored; a 20 would mean the
    // refused write was kept.
    EXPECT_EQ(Get(path, user.Bearer()).body, std::to_string(accepted - 1));

    // Three sign-ups a minute from one address: one was made above.
    EXPECT_EQ(Post("/auth/anonymous", "").status, 200);
    EXPECT_EQ(Post("/auth/anonymous", "").status, 200);
    ASSERT_TRUE(connection.Send(RawRequest("POST", "/auth/anonymous", "", "")));
    answer = connection.Next();
    EXPECT_EQ(answer.Status(), 429) << answer.head;
    // HasHeader matches the whole line, so the value must be exactly 20: a minute divided by three
    // sign-ups.
    EXPECT_TRUE(answer.HasHeader("Retry-After: 20")) << answer.head;
}

// {"events": [...]} of `count` events whose parameters make about `bytes` each.
std::string EventBatch(int count, std::size_t bytes = 40) {
    nlohmann::json events = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        events.push_back({{"name", "hint"}, {"time", "2026-12-22T10:00:00"}, {"parameters", {{"pad", std::string(bytes, 'p')}}}});
    }
    return nlohmann::json{{"events", events}}.dump();
}

// Sums the rows the operator sees, whoever uploaded the events. Call it before a second user
// uploads if the total is to stand for one user.
long EventsCounted(const ServerProcess& server) {
    const auto counts = nlohmann::json::parse(server.Call("GET", "/events/counts", OperatorAuth()).body);
    long total = 0;
    for (const auto& row : counts["counts"]) {
        total += row["count"].get<long>();
    }
    return total;
}

TEST_F(QuotaTest, EventUploadsShareTheUsersWriteRate) {
    const Account user = SignIn();
    RawConnection connection(server_.Port());
    // Tree writes and uploads draw on one allowance.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(connection.Send(RawRequest("PUT", "/users/" + user.uid + ".json", user.Bearer(), std::to_string(i))));
        ASSERT_EQ(connection.Next().Status(), 200);
    }
    RawAnswer answer;
    int accepted = 0;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(connection.Send(RawRequest("POST", "/events", user.Bearer(), EventBatch(1))));
        answer = connection.Next();
        if (answer.Status() != 200) {
            break;
        }
        ++accepted;
    }
    EXPECT_EQ(answer.Status(), 429) << answer.head;
    EXPECT_TRUE(answer.HasHeader("Retry-After: 1")) << answer.head;
    // The ten tree writes used half of the burst of 20, which leaves ten uploads plus a little
    // refill. With separate allowances 20 uploads would pass and the next check would fail.
    EXPECT_GE(accepted, 10);
    EXPECT_LT(accepted, 20);
    // Each batch holds one event, so events and accepted uploads must be equal in number.
    EXPECT_EQ(EventsCounted(server_), accepted) << "a refused upload was kept";
    // Another user has an allowance of their own.
    const Account other = SignIn();
    EXPECT_EQ(Post("/events", EventBatch(1), other.Bearer()).status, 200);
}

TEST_F(QuotaTest, AUsersEventsKeepToAnAllowanceOfTheirOwn) {
    const Account user = SignIn();
    // About 30 KB a batch: two fit in the 64 KiB, a third does not.
    const std::string batch = EventBatch(10, 3000);
    // About 90 KB at once, more than the allowance even while it is still empty.
    EXPECT_EQ(Post("/events", EventBatch(30, 3000), user.Bearer()).status, 413);
    EXPECT_EQ(Post("/events", batch, user.Bearer()).status, 200);
    EXPECT_EQ(Post("/events", batch, user.Bearer()).status, 200);
    const Answer over = Post("/events", batch, user.Bearer());
    EXPECT_EQ(over.status, 413) << over.body;
    // Two batches of ten; the refused batches left none of their events behind.
    EXPECT_EQ(EventsCounted(server_), 20);
    // The tree's quota is not used up by them.
    EXPECT_EQ(Put("/users/" + user.uid + ".json", Blob(kQuota - 1024), user.Bearer()).status, 200);
}

TEST_F(QuotaTest, LargeReadsLeaveInPiecesAndArriveWhole) {
    const Account user = SignIn();
    std::string expected = "{";
    for (int i = 0; i < 3; ++i) {
        const std::string body = Blob(100000);
        // Written as the operator, because one value of 100000 bytes is already more than the
        // user's quota.
        ASSERT_EQ(Put("/messages/" + user.uid + "/m" + std::to_string(i) + ".json", body, OperatorAuth()).status, 200);
        // Builds the exact text the server must send, {"m0":"...","m1":"..."} without spaces, with
        // a comma before each member but the first.
        expected += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + body;
    }
    expected += "}";
    RawConnection connection(server_.Port());
    ASSERT_TRUE(connection.Send(RawRequest("GET", "/messages/" + user.uid + ".json", user.Bearer(), "")));
    const RawAnswer answer = connection.Next();
    EXPECT_TRUE(answer.HasHeader("Transfer-Encoding: chunked")) << answer.head;
    EXPECT_EQ(answer.body, expected);
    // Sent on the same connection: bytes left over from the chunked answer would be read as the
    // start of this one.
    ASSERT_TRUE(connection.Send(RawRequest("GET", "/health", "", "")));
    EXPECT_EQ(connection.Next().Status(), 200) << "the connection is usable after a streamed answer";
}

} // namespace
} // namespace ServerTest
