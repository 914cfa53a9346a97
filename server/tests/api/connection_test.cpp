// One connection as a plain socket sees it: requests sent back to back are
// all answered in order, and a client that waits for "100 Continue" before
// its body gets it.
#include "api_fixture.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace ServerTest {
namespace {

struct RawAnswer {
    std::string head; // status line and headers
    std::string body;
};

class RawConnection {
public:
    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const timeval timeout{5, 0}; // a server that never answers fails the test instead of hanging it
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return connected_; }

    bool Send(const std::string& bytes) const {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // The next answer; an empty head when none came in time.
    RawAnswer Next() {
        std::size_t end = std::string::npos;
        while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
            if (!Fill()) {
                return {};
            }
        }
        RawAnswer answer{buffer_.substr(0, end), ""};
        buffer_.erase(0, end + 4);
        std::size_t length = 0;
        if (const auto at = answer.head.find("Content-Length: "); at != std::string::npos) {
            length = std::stoul(answer.head.substr(at + 16));
        }
        while (buffer_.size() < length) {
            if (!Fill()) {
                return {};
            }
        }
        answer.body = buffer_.substr(0, length);
        buffer_.erase(0, length);
        return answer;
    }

private:
    bool Fill() {
        char chunk[4096];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int fd_;
    bool connected_ = false;
    std::string buffer_;
};

std::string Request(const std::string& method, const std::string& path, const std::string& auth, const std::string& body,
                    const std::string& extraHeaders = "") {
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + auth +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

class ConnectionTest : public ApiTest {};

TEST_F(ConnectionTest, RequestsSentBackToBackAreAnsweredInOrder) {
    const Account user = SignIn();
    const std::string path = "/users/" + user.uid + ".json";
    RawConnection connection(server_.Port());
    ASSERT_TRUE(connection.Connected());
    ASSERT_TRUE(connection.Send(Request("PUT", path, user.Bearer(), R"({"cash":1})") + Request("GET", "/health", "", "") +
                                Request("PUT", path, user.Bearer(), R"({"cash":2})") + Request("GET", path, user.Bearer(), "")));
    const char* expected[] = {R"({"cash":1})", R"({"status":"ok"})", R"({"cash":2})", R"({"cash":2})"};
    for (const char* body : expected) {
        const RawAnswer answer = connection.Next();
        EXPECT_TRUE(answer.head.starts_with("HTTP/1.1 200")) << answer.head;
        EXPECT_EQ(answer.body, body);
    }
}

TEST_F(ConnectionTest, ClientWaitingForContinueGetsItBeforeSendingTheBody) {
    const Account user = SignIn();
    const std::string path = "/users/" + user.uid + ".json";
    const std::string body = R"({"hint":3,"pad":")" + std::string(3000, 'p') + "\"}";
    RawConnection connection(server_.Port());
    ASSERT_TRUE(connection.Connected());
    const std::string request = Request("PUT", path, user.Bearer(), body, "Expect: 100-continue\r\n");
    ASSERT_TRUE(connection.Send(request.substr(0, request.size() - body.size())));
    const RawAnswer interim = connection.Next();
    ASSERT_TRUE(interim.head.starts_with("HTTP/1.1 100")) << "no interim answer: " << interim.head;
    ASSERT_TRUE(connection.Send(body));
    const RawAnswer answer = connection.Next();
    EXPECT_TRUE(answer.head.starts_with("HTTP/1.1 200")) << answer.head;
    EXPECT_EQ(answer.body, body);
    EXPECT_EQ(Get(path, user.Bearer()).body, body);
}

} // namespace
} // namespace ServerTest
