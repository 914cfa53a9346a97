// The server's threads: requests that block their threads do not keep the
// others waiting while threads are left, however few wait on the socket.
#include "http/http_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace OnlineService {
namespace {

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{10, 0}; // a missing answer fails the test instead of hanging it
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The status line of the answer to GET `path` on `fd`, or "" without one.
std::string Ask(int fd, const std::string& path) {
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: t\r\n\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        return "";
    }
    std::string answer;
    char buffer[512];
    while (answer.find("\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return "";
        }
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer.substr(0, answer.find("\r\n"));
}

TEST(HttpServerThreads, BlockedRequestsLeaveTheRestOfThePoolToOthers) {
    constexpr int kBlocked = 6;
    std::mutex mutex;
    std::condition_variable changed;
    int blocked = 0;
    bool release = false;
    ServerOptions options;
    options.threads = kBlocked + 2;
    options.waiters = 2; // most threads are parked, not waiting on the socket
    Metrics metrics;
    AccessLog log(false);
    HttpServer server(
        options,
        [&](HttpRequest& req, HttpResponse& res) {
            if (req.path == "/block") {
                std::unique_lock lock(mutex);
                ++blocked;
                changed.notify_all();
                changed.wait(lock, [&] { return release; });
            }
            res.status = 200;
            res.body = "{}";
        },
        metrics, log);
    const int port = server.Bind();
    ASSERT_GT(port, 0);
    std::thread runner([&] { server.Run(); });
    // Lets every thread start and settle, waiting or parked.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::vector<std::thread> clients;
    std::vector<std::string> answers(kBlocked);
    for (int i = 0; i < kBlocked; ++i) {
        clients.emplace_back([&, i] {
            const int fd = Connect(port);
            answers[static_cast<std::size_t>(i)] = fd < 0 ? "" : Ask(fd, "/block");
            ::close(fd);
        });
    }
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return blocked == kBlocked; }))
            << "only " << blocked << " of the blocking requests reached a thread";
    }
    const int fd = Connect(port);
    EXPECT_EQ(Ask(fd, "/other"), "HTTP/1.1 200 OK") << "a free thread was left parked";
    ::close(fd);

    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    for (auto& client : clients) {
        client.join();
    }
    for (const std::string& answer : answers) {
        EXPECT_EQ(answer, "HTTP/1.1 200 OK");
    }
    server.Stop();
    runner.join();
}

} // namespace
} // namespace OnlineService
