/*
 * Serves one accepted connection from its first request to its close. Listener hands the library a
 * ConnectionStream, which reads ahead into a small buffer and gathers what the library writes, so
 * a request's bytes and an answer's bytes each take few system calls. Flush sends the gathered
 * bytes; it runs after each request, before a read, and when a write would overfill the gathering
 * string. Between requests AwaitRequest waits in short slices, so that a server stop is noticed.
 */
#include "listener.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace OnlineService {

namespace {

// Answers up to this size are gathered and leave in one send; a larger body
// goes out from the library's own buffer, right behind what was gathered.
constexpr std::size_t kGather = 16 * 1024;
// Requests for fewer bytes than this go through the read buffer; larger ones are received straight
// into the caller's memory.
constexpr std::size_t kReadBuffer = 4096;
// How often a connection waiting for its next request looks for a stop.
constexpr int kStopCheckMs = 100;

// 5 s and 250000 us give 5250; what is below a millisecond is dropped.
int Millis(time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); }

// False on timeout or error.
bool AwaitSocket(int sock, short events, int timeoutMs) {
    pollfd entry{sock, events, 0};
    while (true) {
        // A signal restarts the wait with the full timeout.
        const int n = ::poll(&entry, 1, timeoutMs);
        if (n >= 0) {
            // poll also reports errors and hang-ups here, so true means that the next call will
            // not block, not that it will succeed.
            return n > 0;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

// Neither opens nor closes the socket; process_and_close_socket does the closing after the stream
// is gone.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(socket_t sock, int readTimeoutMs, int writeTimeoutMs)
        : sock_(sock), readTimeoutMs_(readTimeoutMs), writeTimeoutMs_(writeTimeoutMs) {}

    // Buffered bytes come first, because poll knows nothing of what was already taken from the
    // socket.
    bool is_readable() const override { return offset_ < filled_ || AwaitSocket(sock_, POLLIN, readTimeoutMs_); }
    bool is_writable() const override { return AwaitSocket(sock_, POLLOUT, writeTimeoutMs_); }

    ssize_t read(char* ptr, size_t size) override {
        // What was written must be out before waiting for more: an interim
        // "100 Continue" is what the client waits for before its body.
        if (!pending_.empty() && !Flush({})) {
            return -1;
        }
        if (offset_ < filled_) {
            const std::size_t n = std::min(size, filled_ - offset_);
            std::memcpy(ptr, buffer_.data() + offset_, n);
            offset_ += n;
            return static_cast<ssize_t>(n);
        }
        // The buffer is empty at this point, so a large read can skip it without bytes getting out
        // of order.
        if (size >= buffer_.size()) {
            return Receive(ptr, size);
        }
        const ssize_t n = Receive(buffer_.data(), buffer_.size());
        // On 0 (the peer closed) or -1, offset_ and filled_ stay equal, so the buffer still counts
        // as empty.
        if (n <= 0) {
            return n;
        }
        // If 1 byte is asked for and 300 arrive, 1 is handed out and the other 299 wait for the
        // next calls.
        const std::size_t given = std::min(size, static_cast<std::size_t>(n));
        std::memcpy(ptr, buffer_.data(), given);
        offset_ = given;
        filled_ = static_cast<std::size_t>(n);
        return static_cast<ssize_t>(given);
    }

    ssize_t write(const char* ptr, size_t size) override {
        // With 300 bytes gathered, 16000 more are kept (16300), while 16100 more (16400) go out at
        // once together with the 300. A kept write reports success before anything is sent; its
        // failure shows in a later Flush.
        if (pending_.size() + size <= kGather) {
            pending_.append(ptr, size);
        } else if (!Flush({ptr, size})) {
            return -1;
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(&::getpeername, peer_, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(&::getsockname, local_, ip, port); }
    socket_t socket() const override { return sock_; }

    // Sends what was gathered, then `more`; false when the peer is gone or
    // takes longer than the write timeout.
    bool Flush(std::string_view more) {
        std::size_t fromPending = 0;
        std::size_t fromMore = 0;
        bool ok = true;
        while (ok && (fromPending < pending_.size() || fromMore < more.size())) {
            iovec parts[2] = {{pending_.data() + fromPending, pending_.size() - fromPending},
                              {const_cast<char*>(more.data()) + fromMore, more.size() - fromMore}};
            msghdr message{};
            // Once the gathered part is out, the message starts at the second piece.
            message.msg_iov = fromPending < pending_.size() ? parts : parts + 1;
            message.msg_iovlen = fromPending < pending_.size() ? 2 : 1;
            // MSG_NOSIGNAL turns a vanished peer into an error instead of SIGPIPE; MSG_DONTWAIT
            // leaves the waiting to AwaitSocket, which has the timeout.
            const ssize_t n = ::sendmsg(sock_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0) {
                const std::size_t sent = static_cast<std::size_t>(n);
                // A send may stop anywhere: with 300 gathered bytes and 1000 sent, 300 count for
                // them and 700 for `more`.
                const std::size_t ofPending = std::min(sent, pending_.size() - fromPending);
                fromPending += ofPending;
                fromMore += sent - ofPending;
            } else if (errno != EINTR) {
                ok = (errno == EAGAIN || errno == EWOULDBLOCK) && AwaitSocket(sock_, POLLOUT, writeTimeoutMs_);
            }
        }
        // Cleared after a failure too, as part of it may already be with the peer and must not be
        // sent twice.
        pending_.clear();
        return ok;
    }

    // Waits for the next request on a kept-alive connection: false when none
    // comes within `timeoutSec` or the server stops meanwhile.
    bool AwaitRequest(time_t timeoutSec, const std::atomic<socket_t>& listening) const {
        // The previous read may have brought in the start of the next request, which poll would
        // not report.
        if (offset_ < filled_) {
            return true;
        }
        // A timeout of 5 s becomes 50 slices of 100 ms, with a look at the listening socket before
        // each.
        for (time_t leftMs = timeoutSec * 1000; leftMs > 0 && listening != INVALID_SOCKET; leftMs -= kStopCheckMs) {
            pollfd entry{sock_, POLLIN, 0};
            const int n = ::poll(&entry, 1, static_cast<int>(std::min<time_t>(leftMs, kStopCheckMs)));
            if (n > 0) {
                return true;
            }
            if (n < 0 && errno != EINTR) {
                return false;
            }
        }
        return false;
    }

private:
    struct CachedAddress {
        bool known = false;
        std::string ip;
        int port = 0;
    };

    using NameLookup = int (*)(int, sockaddr*, socklen_t*);

    void Address(NameLookup lookup, CachedAddress& cache, std::string& ip, int& port) const {
        if (!cache.known) {
            // Set before the lookup, so that a failed one is not repeated; it leaves an empty
            // address and port 0.
            cache.known = true;
            sockaddr_storage address{};
            socklen_t length = sizeof address;
            char host[NI_MAXHOST] = "";
            if (lookup(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
                ::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) == 0) {
                cache.ip = host;
                if (address.ss_family == AF_INET) {
                    cache.port = ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
                } else if (address.ss_family == AF_INET6) {
                    cache.port = ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
                }
            }
        }
        ip = cache.ip;
        port = cache.port;
    }

    // Tries the socket first and polls only when it has nothing yet.
    ssize_t Receive(char* into, std::size_t room) {
        while (true) {
            const ssize_t n = ::recv(sock_, into, room, MSG_DONTWAIT);
            if (n >= 0) {
                return n;
            }
            // Only "nothing there yet" leads to a wait; after it, or after a signal, recv is tried
            // again.
            if (errno != EINTR && ((errno != EAGAIN && errno != EWOULDBLOCK) || !AwaitSocket(sock_, POLLIN, readTimeoutMs_))) {
                return -1;
            }
        }
    }

    const socket_t sock_;
    const int readTimeoutMs_;
    const int writeTimeoutMs_;
    std::array<char, kReadBuffer> buffer_{};
    // Unread bytes are those from offset_ up to filled_; equal values mean none.
    std::size_t offset_ = 0;
    std::size_t filled_ = 0;
    std::string pending_;
    mutable CachedAddress peer_;
    mutable CachedAddress local_;
};

} // namespace

// Calling listen again on a listening socket only changes its backlog, which the system may cap at
// its own limit.
void Listener::WidenBacklog() { ::listen(svr_sock_, 1024); }

bool Listener::process_and_close_socket(socket_t sock) {
    bool ok = false;
    {
        ConnectionStream stream(sock, Millis(read_timeout_sec_, read_timeout_usec_), Millis(write_timeout_sec_, write_timeout_usec_));
        // `left` is 1 for the last request allowed, which tells process_request to close the
        // connection.
        for (std::size_t left = keep_alive_max_count_;
             left > 0 && svr_sock_ != INVALID_SOCKET && stream.AwaitRequest(keep_alive_timeout_sec_, svr_sock_); --left) {
            bool closed = false;
            const bool handled = process_request(stream, left == 1, closed, nullptr);
            // Flush stands first so that an answer is sent even when handling failed.
            ok = stream.Flush({}) && handled;
            if (!ok || closed) {
                break;
            }
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    // The outcome of the last request, or false when none came.
    return ok;
}

} // namespace OnlineService
