// One connection as a plain socket sees it, for tests of the HTTP framing:
// exact bytes out, answers read back one by one.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace ServerTest {

struct RawAnswer {
    std::string head; // status line and headers; empty when none came
    std::string body;
    int Status() const { return head.size() >= 12 ? std::stoi(head.substr(9, 3)) : 0; }
    bool HasHeader(const std::string& line) const { return (head + "\r\n").find("\r\n" + line + "\r\n") != std::string::npos; }
};

class RawConnection {
public:
    explicit RawConnection(int port, int timeoutSeconds = 5) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A server that never answers fails the test instead of hanging it.
        const timeval timeout{timeoutSeconds, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return connected_; }
    int Fd() const { return fd_; }

    bool Send(const std::string& bytes) const {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // The next answer's head alone, as for a HEAD request.
    RawAnswer NextHead() {
        std::size_t end = std::string::npos;
        while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
            if (!Fill()) {
                return {};
            }
        }
        RawAnswer answer{buffer_.substr(0, end), ""};
        buffer_.erase(0, end + 4);
        return answer;
    }

    // The next answer (a Content-Length or chunked body); an empty head
    // when none came in time.
    RawAnswer Next() {
        RawAnswer answer = NextHead();
        if (answer.head.empty()) {
            return answer;
        }
        if (answer.HasHeader("Transfer-Encoding: chunked")) {
            return ReadChunks(answer) ? answer : RawAnswer{};
        }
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

    // True when the server closes the connection with nothing more to read.
    bool ClosedByServer() {
        while (buffer_.empty()) {
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n == 0) {
                return true;
            }
            if (n < 0) {
                return errno == ECONNRESET;
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
        return false;
    }

private:
    bool Fill() {
        char chunk[65536];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    bool ReadChunks(RawAnswer& answer) {
        while (true) {
            std::size_t line = std::string::npos;
            while ((line = buffer_.find("\r\n")) == std::string::npos) {
                if (!Fill()) {
                    return false;
                }
            }
            const std::size_t size = std::stoul(buffer_.substr(0, line), nullptr, 16);
            while (buffer_.size() < line + 2 + size + 2) {
                if (!Fill()) {
                    return false;
                }
            }
            answer.body += buffer_.substr(line + 2, size);
            buffer_.erase(0, line + 2 + size + 2);
            if (size == 0) {
                return true;
            }
        }
    }

    int fd_;
    bool connected_ = false;
    std::string buffer_;
};

// A request with a Content-Length body.
inline std::string RawRequest(const std::string& method, const std::string& path, const std::string& auth,
                              const std::string& body, const std::string& extraHeaders = "") {
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + (auth.empty() ? "" : "Authorization: " + auth + "\r\n") +
        "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

} // namespace ServerTest
