// Many, idle and slow clients: they cost the server memory, not threads, so
// ordinary clients keep getting answers; deadlines and connection caps
// close what would otherwise stay open for ever.
#include "api_fixture.h"
#include "raw_connection.h"

#include <chrono>
#include <memory>
#include <thread>

namespace ServerTest {
namespace {

using Clock = std::chrono::steady_clock;

// The blank line ends the head and there is no body, so this is a whole request. HTTP/1.1 keeps
// the connection open by default, which lets the tests send it again on the same connection.
constexpr const char* kHealth = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Connections live as long as the returned vector. A test holds its crowd open by keeping the
// vector and drops one client by removing an element.
std::vector<std::unique_ptr<RawConnection>> Open(int port, int count, int timeoutSeconds = 5) {
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < count; ++i) {
        connections.push_back(std::make_unique<RawConnection>(port, timeoutSeconds));
    }
    return connections;
}

// Few threads, so that a server holding one per connection would stall.
class CrowdTest : public ApiTest {
protected:
    Env ExtraEnv() const override {
        // The test clients share one address, so the cap has to sit above the largest crowd, 1000
        // connections here, or the cap would be tested instead of the threads.
        return {{"WORDLACE_SERVER_THREADS", "4"}, {"WORDLACE_SERVER_MAX_CONNECTIONS_PER_ADDRESS", "5000"}};
    }
};

TEST_F(CrowdTest, IdleAndSlowHeadConnectionsDoNotStallOtherClients) {
    auto idle = Open(server_.Port(), 200);
    auto slow = Open(server_.Port(), 200);
    for (auto& connection : slow) {
        // The head stops in the middle of the Host line. Without the closing blank line the
        // request is never complete, so the server can only wait for more.
        ASSERT_TRUE(connection->Send("PUT /config HTTP/1.1\r\nHost: 1"));
    }
    RawConnection client(server_.Port(), 2);
    double worst = 0;
    for (int i = 0; i < 20; ++i) {
        for (auto& connection : slow) {
            // The result is ignored on purpose: only the ordinary client's answers count, whatever
            // becomes of a slow connection.
            connection->Send("2"); // another byte of the head, now and then
        }
        const auto start = Clock::now();
        ASSERT_TRUE(client.Send(kHealth));
        EXPECT_EQ(client.Next().Status(), 200) << "request " << i;
        worst = std::max(worst, SecondsSince(start));
    }
    // The slowest of the 20 answers is checked, not the average, so a single stall is enough to
    // fail.
    EXPECT_LT(worst, 1.0);
}

TEST_F(CrowdTest, AThousandKeptAliveClientsAllGetAnswers) {
    auto clients = Open(server_.Port(), 1000);
    for (int round = 0; round < 3; ++round) {
        // All 1000 requests go out before the first answer is read, so they are outstanding
        // together. Later rounds reuse the same connections and so also show that they were kept
        // alive.
        for (auto& client : clients) {
            ASSERT_TRUE(client->Send(kHealth));
        }
        int answered = 0;
        for (auto& client : clients) {
            answered += client->Next().Status() == 200;
        }
        EXPECT_EQ(answered, 1000) << "round " << round;
    }
}

class DeadlineTest : public ApiTest {
protected:
    Env ExtraEnv() const override {
        // With each deadline at one second, the test can expect all the closes within three.
        return {{"WORDLACE_SERVER_HEAD_TIMEOUT", "1"}, {"WORDLACE_SERVER_BODY_TIMEOUT", "1"}, {"WORDLACE_SERVER_IDLE_TIMEOUT", "1"}};
    }
};

TEST_F(DeadlineTest, SlowHeadsAndBodiesGet408AndSilentConnectionsAreClosed) {
    RawConnection slowHead(server_.Port());
    RawConnection slowBody(server_.Port());
    RawConnection silent(server_.Port());
    RawConnection idle(server_.Port());
    const auto start = Clock::now();
    ASSERT_TRUE(slowHead.Send("GET /health HTTP/1.1\r\nHost: 1"));
    // The head is complete and promises 10 bytes of body, but only one is sent, so it is the body
    // deadline that runs out.
    ASSERT_TRUE(slowBody.Send("PUT /config HTTP/1.1\r\nHost: 1\r\nContent-Length: 10\r\n\r\n{"));
    ASSERT_TRUE(idle.Send(kHealth));
    EXPECT_EQ(idle.Next().Status(), 200);
    EXPECT_EQ(slowHead.Next().Status(), 408);
    EXPECT_EQ(slowBody.Next().Status(), 408);
    EXPECT_TRUE(slowHead.ClosedByServer());
    EXPECT_TRUE(silent.ClosedByServer());
    // This connection already had its answer, so what closes it is the wait for a next request.
    EXPECT_TRUE(idle.ClosedByServer());
    EXPECT_LT(SecondsSince(start), 3.0);
    EXPECT_EQ(Get("/health").status, 200);
}

class CapTest : public ApiTest {
protected:
    Env ExtraEnv() const override { return {{"WORDLACE_SERVER_MAX_CONNECTIONS_PER_ADDRESS", "20"}}; }
};

TEST_F(CapTest, ConnectionsOverTheCapPerAddressAreTold503AndClosed) {
    auto held = Open(server_.Port(), 20);
    for (auto& connection : held) {
        // An answer on each connection shows that the server has taken it in. Only then is the
        // 21st sure to be the one over the cap of 20.
        ASSERT_TRUE(connection->Send(kHealth));
        ASSERT_EQ(connection->Next().Status(), 200);
    }
    RawConnection over(server_.Port());
    // No request is sent first: the refusal comes from connecting alone.
    const RawAnswer refused = over.Next();
    EXPECT_EQ(refused.Status(), 503) << refused.head;
    EXPECT_TRUE(refused.HasHeader("Retry-After: 1")) << refused.head;
    EXPECT_TRUE(over.ClosedByServer());
    held.pop_back();
    // The server sees the close within a moment; then there is room again.
    int status = 0;
    // Up to 50 tries, 20 ms apart, give the server at least a second to notice the close. Each
    // try's connection ends with its loop pass, so tries do not pile up against the cap.
    for (int attempt = 0; attempt < 50 && status != 200; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        RawConnection again(server_.Port());
        again.Send(kHealth);
        status = again.Next().Status();
    }
    EXPECT_EQ(status, 200);
}

} // namespace
} // namespace ServerTest
