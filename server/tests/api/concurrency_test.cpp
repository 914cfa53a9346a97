// 16 clients reading and writing their own records at once for 10 s.
#include "api_fixture.h"

#include <atomic>
#include <random>
#include <thread>

namespace ServerTest {
namespace {

// Correctness under load, so the per-user write limit is off.
class ConcurrencyTest : public ApiTest {
protected:
    Env ExtraEnv() const override { return {{"WORDLACE_SERVER_USER_WRITE_RATE", "0"}}; }
};

TEST_F(ConcurrencyTest, SixteenClientsTenSecondsNoErrorNoMixUp) {
    constexpr int kClients = 16;
    constexpr auto kDuration = std::chrono::seconds(10);
    std::vector<Account> users;
    // All accounts exist before the clock starts, so the ten seconds go to reads and writes alone.
    for (int i = 0; i < kClients; ++i) {
        users.push_back(SignIn());
    }
    // Sized once, before the threads start. Each client touches only slot c of these vectors, so
    // they need no lock as long as nothing resizes them.
    std::vector<std::string> lastWritten(kClients);
    std::vector<std::string> firstError(kClients);
    std::vector<int> operations(kClients, 0);
    const int port = server_.Port();
    const auto end = std::chrono::steady_clock::now() + kDuration;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        // c is copied because the loop changes it while the threads run. The rest is taken by
        // reference and outlives them, as they are joined below.
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(10);
            const httplib::Headers headers = {{"Authorization", users[c].Bearer()}};
            const std::string path = "/users/" + users[c].uid + ".json";
            // The seed is the client's number, so a client draws the same sequence of reads and
            // writes in each run.
            std::mt19937 random(static_cast<unsigned>(c));
            // An error is only noted here and checked after the join. Returning from the thread
            // with it ends this client at its first failure.
            auto fail = [&](const std::string& what) { firstError[c] = what; };
            for (int n = 0; std::chrono::steady_clock::now() < end; ++n) {
                // The first operation is always a PUT, since there is no record yet to compare a
                // GET with.
                if (random() % 2 == 0 || lastWritten[c].empty()) {
                    // The padding is 900 times the client's own letter, 'a' for client 0 up to 'p'
                    // for client 15, so bytes from another client's record stand out.
                    const std::string body = "{\"owner\":\"" + users[c].uid + "\",\"n\":" + std::to_string(n) +
                        ",\"pad\":\"" + std::string(900, static_cast<char>('a' + c)) + "\"}";
                    const auto result = client.Put(path, headers, body, "application/json");
                    if (!result || result->status != 200 || result->body != body) {
                        return fail("PUT " + std::to_string(n) + " answered " + (result ? std::to_string(result->status) : "nothing"));
                    }
                    // Set only after a confirmed write, so a later GET must return exactly this
                    // text.
                    lastWritten[c] = body;
                } else {
                    const auto result = client.Get(path, headers);
                    if (!result || result->status != 200) {
                        return fail("GET answered " + (result ? std::to_string(result->status) : "nothing"));
                    }
                    if (result->body != lastWritten[c]) {
                        return fail("GET gave another record: " + result->body.substr(0, 60));
                    }
                }
                ++operations[c];
            }
        });
    }
    for (auto& client : clients) {
        client.join();
    }
    for (int c = 0; c < kClients; ++c) {
        EXPECT_EQ(firstError[c], "") << "client " << c;
        // A client that never got a turn would have no error either, so it must have done
        // something.
        EXPECT_GT(operations[c], 0) << "client " << c;
        EXPECT_EQ(Get("/users/" + users[c].uid + ".json", users[c].Bearer()).body, lastWritten[c]) << "client " << c;
    }
}

} // namespace
} // namespace ServerTest
