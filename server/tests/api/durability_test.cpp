// A write the server confirmed with 200 is still there after kill -9.
#include "api_fixture.h"

#include <atomic>
#include <thread>

namespace ServerTest {
namespace {

// Writes as fast as they go, so the per-user write limit is off.
class DurabilityTest : public ApiTest {
protected:
    Env ExtraEnv() const override { return {{"WORDLACE_SERVER_USER_WRITE_RATE", "0"}}; }
};

TEST_F(DurabilityTest, ConfirmedWritesAndAccountsSurviveKill9) {
    std::vector<Account> users;
    std::vector<std::string> records;
    for (int i = 0; i < 5; ++i) {
        users.push_back(SignIn());
        records.push_back(R"({"cash":)" + std::to_string(100 + i) + R"(, "step_1":)" + std::to_string(i) + "}");
        ASSERT_EQ(Put("/users/" + users[i].uid + ".json", records[i], users[i].Bearer()).status, 200);
    }
    ASSERT_EQ(Put("/messages/" + users[0].uid + "/m1.json", R"({"type":1,"cash":10})", OperatorAuth()).status, 200);
    server_.Kill9();

    StartServer();
    for (std::size_t i = 0; i < users.size(); ++i) {
        // Tokens issued before the kill still verify: the signing secret is stored.
        const Answer answer = Get("/users/" + users[i].uid + ".json", users[i].Bearer());
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, records[i]);
    }
    EXPECT_EQ(Get("/messages/" + users[0].uid + ".json", users[0].Bearer()).body, R"({"m1":{"type":1,"cash":10}})");
    const Answer refreshed = Post("/auth/refresh", nlohmann::json{{"refresh", users[1].refresh}}.dump());
    EXPECT_EQ(refreshed.status, 200);
}

// Five rounds of writes cut by kill -9; every write the server confirmed
// survives each of them.
TEST_F(DurabilityTest, KillsDuringConcurrentWritesLoseNothingConfirmed) {
    constexpr int kWriters = 8;
    constexpr int kRounds = 5;
    std::vector<Account> users;
    for (int i = 0; i < kWriters; ++i) {
        users.push_back(SignIn());
    }
    // Each writer counts up its own record and remembers the last value the
    // server confirmed; after the kill the record holds that value or the
    // one that was in flight.
    std::vector<int> next(kWriters, 1);
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::atomic<int>> confirmed(kWriters);
        std::vector<std::atomic<bool>> ended(kWriters);
        std::vector<std::string> endedBy(kWriters); // a writer's own, read after the join
        std::atomic<bool> stop{false};
        std::vector<std::thread> writers;
        const int port = server_.Port();
        for (int w = 0; w < kWriters; ++w) {
            confirmed[w] = next[w] - 1;
            writers.emplace_back([&, w] {
                httplib::Client client("127.0.0.1", port);
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                const httplib::Headers headers = {{"Authorization", users[w].Bearer()}};
                for (int n = next[w]; !stop; ++n) {
                    const auto result =
                        client.Put("/users/" + users[w].uid + ".json", headers, "{\"n\":" + std::to_string(n) + "}", "application/json");
                    if (!result || result->status != 200) {
                        endedBy[w] = result ? "status " + std::to_string(result->status) + " " + result->body
                                            : httplib::to_string(result.error());
                        break;
                    }
                    confirmed[w] = n;
                }
                ended[w] = true;
            });
        }
        // The kill comes while all of them write: each has had a write
        // confirmed this round (a busy machine may take a while to give every
        // one its first turn), and no sooner than 400 ms in.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        auto allWriting = [&] {
            for (int w = 0; w < kWriters; ++w) {
                if (confirmed[w] == next[w] - 1 && !ended[w]) {
                    return false;
                }
            }
            return true;
        };
        while (!allWriting() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        server_.Kill9();
        stop = true;
        for (auto& writer : writers) {
            writer.join();
        }
        StartServer();
        for (int w = 0; w < kWriters; ++w) {
            ASSERT_GT(confirmed[w].load(), next[w] - 1)
                << "round " << round << ", writer " << w << " never got a confirmation: " << endedBy[w];
            const auto stored = nlohmann::json::parse(Get("/users/" + users[w].uid + ".json", users[w].Bearer()).body);
            const int n = stored["n"];
            EXPECT_TRUE(n == confirmed[w] || n == confirmed[w] + 1)
                << "round " << round << ", writer " << w << ": confirmed " << confirmed[w] << ", stored " << n;
            next[w] = n + 1;
        }
    }
}

} // namespace
} // namespace ServerTest
