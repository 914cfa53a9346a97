/*
 * Serves HTTP connections with a pool of worker threads that share one epoll set. Bind prepares
 * the sockets, Run works until Stop is called and then closes what is left. A connection is armed
 * for one event at a time, so the thread that takes the event owns it through reading, parsing,
 * the handler and sending, until it arms or closes it. A sweeper enforces deadlines without taking
 * ownership: it marks a connection expired and shuts its socket down, which brings an event to a
 * worker.
 */
#include "http/http_server.h"

#include "http/router.h"
#include "log.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <semaphore>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace OnlineService {

namespace {

using Clock = std::chrono::steady_clock;

// A steady clock, so setting the system time neither expires connections nor extends their
// deadlines.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

constexpr std::size_t kReadChunk = 64 * 1024;
// An emptied buffer with more room than this is released, so that many quiet connections do not
// each hold on to a large one.
constexpr std::size_t kKeepBuffer = 4096;
// A streamed answer is pulled from its source until this much is waiting.
constexpr std::size_t kStreamBatch = 64 * 1024;
// After refusing a request, its unread rest is read and dropped for this
// long before the close, so that the client sees the answer, not a reset.
constexpr int kDrainMs = 2000;
constexpr std::size_t kMaxDrain = 64 * 1024 * 1024;
// The pause between sweeps; a connection may outlive its deadline by about this long.
constexpr int kSweepMs = 200;

// What an armed connection waits for, None while a thread holds it. Sweep chooses the kind of
// shutdown by it, and Expire whether a 408 is due.
enum class Wait { None, Head, Body, Idle, Write, Drain };

// The state of one client. Its plain fields need no lock because one thread owns the connection at
// a time; the atomics below are what the sweeper shares with the owner. It is created in Accept
// and deleted in Close or at the end of Run.
struct Connection {
    Connection(int fd, std::string peer, const ParseLimits& limits) : fd(fd), peer(std::move(peer)), parser(limits) {}

    const int fd;
    const std::string peer;
    std::string in;
    // How far the parser has consumed `in`; the consumed part is erased before the next read.
    std::size_t inPos = 0;
    RequestParser parser;
    std::int64_t requestStart = 0;
    std::int64_t bodyStart = 0;
    std::int64_t idleSince = 0;
    std::int64_t drainStart = 0;
    std::size_t drained = 0;
    bool draining = false;

    std::string outHead;
    std::string outBody;
    // Counts through outHead and outBody as if they were one string.
    std::size_t outSent = 0;
    BodySource stream;
    bool closeAfterWrite = false;

    // Read by the sweeper while the connection waits in the epoll set.
    std::atomic<std::int64_t> deadline{0};
    std::atomic<Wait> waiting{Wait::None};
    // Set by the sweeper and not cleared again: from then on the connection can only be closed.
    std::atomic<bool> expired{false};

    // A stream counts as output even when both buffers are sent, since its source may still have
    // pieces to give.
    bool HasOutput() const { return outSent < outHead.size() + outBody.size() || stream; }
};

// "Date: ..." for this second, made once a second per thread.
const std::string& DateHeader() {
    thread_local std::time_t second = 0;
    thread_local std::string header;
    const std::time_t now = std::time(nullptr);
    if (now != second) {
        second = now;
        std::tm utc{};
        gmtime_r(&now, &utc);
        char text[64];
        std::strftime(text, sizeof text, "Date: %a, %d %b %Y %H:%M:%S GMT\r\n", &utc);
        header = text;
    }
    return header;
}

std::string PeerAddress(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        // An IPv4 client on a dual-stack socket counts as its IPv4 address.
        if (std::string_view(text).starts_with("::ffff:") && std::string_view(text).find('.') != std::string_view::npos) {
            // Skips the seven characters of the prefix, leaving the dotted form, so that the
            // per-address count uses the IPv4 address.
            return std::string(text + 7);
        }
    }
    return text;
}

} // namespace

struct HttpServer::Impl {
    Impl(ServerOptions o, RequestHandler h, Metrics& m, AccessLog& a)
        : options(std::move(o)), handler(std::move(h)), metrics(m), accessLog(a) {}

    ServerOptions options;
    RequestHandler handler;
    Metrics& metrics;
    AccessLog& accessLog;

    int listenFd = -1;
    int epollFd = -1;
    // Written by Stop and never read, so it stays ready and wakes each worker that waits on the
    // set.
    int stopFd = -1;
    // Only the addresses of these two tags matter: they tell the listening and stop events from
    // those that carry a Connection.
    char listenTag = 0;
    char stopTag = 0;
    std::atomic<bool> stopping{false};
    // The second of the latest refusal or accept error logged; both kinds share it, which limits
    // them together to about one line a second.
    std::atomic<std::int64_t> lastRefusalLog{0};

    // Guards the two tables below, and keeps a connection alive while the sweeper looks at it,
    // because Close must take it before deleting.
    std::mutex tableMutex;
    std::unordered_set<Connection*> connections;
    std::unordered_map<std::string, std::size_t> perAddress;

    std::mutex sweepMutex;
    std::condition_variable sweepWake;

    // Of the threads that have nothing to do, at most waiterLimit (the
    // CPUs we may run on) wait in the epoll set; the others are parked,
    // the latest on top. Events then go to threads that were busy a moment
    // ago, and a crowd of idle threads woken in turn does not keep the
    // scheduler busy; a parked thread is woken when the last waiter takes
    // an event, so while threads are left one always watches the set.
    struct Parked {
        std::binary_semaphore go{0};
    };
    std::mutex gateMutex;
    std::vector<Parked*> parked;
    // Counts threads in epoll_wait and those just released to go there; guarded by gateMutex, as
    // are parked and gateOpen.
    int waiters = 0;
    int waiterLimit = WaiterLimit(options.waiters, options.threads);
    bool gateOpen = false; // once stopping, nobody parks

    // Without a set number it takes the CPUs this process may run on, at least 2, or 4 if they
    // cannot be read. The result never exceeds the threads: one CPU and eight threads give 2, one
    // CPU and one thread give 1.
    static int WaiterLimit(int asked, int threads) {
        if (asked <= 0) {
            cpu_set_t cpus;
            CPU_ZERO(&cpus);
            asked = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? std::max(2, CPU_COUNT(&cpus)) : 4;
        }
        return std::clamp(asked, 1, std::max(1, threads));
    }

    void EnterWait(Parked& self) {
        std::unique_lock lock(gateMutex);
        if (gateOpen || waiters < waiterLimit) {
            ++waiters;
            return;
        }
        parked.push_back(&self);
        // Unlocked before sleeping, since the waker needs the mutex. A release that comes before
        // the acquire is kept by the semaphore, so the wake-up is not lost.
        lock.unlock();
        self.go.acquire(); // whoever woke it counted it among the waiters
    }

    // With one waiter and two parked threads, the count goes from 1 to 0 and back to 1 on behalf
    // of the thread taken off the stack, which leaves one parked. Counting here, before the
    // release, keeps other threads from taking that place in between.
    void LeaveWait() {
        Parked* next = nullptr;
        {
            std::lock_guard lock(gateMutex);
            if (--waiters == 0 && !parked.empty()) {
                next = parked.back();
                parked.pop_back();
                ++waiters;
            }
        }
        if (next) {
            next->go.release();
        }
    }

    // Opening the gate and emptying the stack under one lock means a thread is either released
    // here or finds the gate open in EnterWait; none can park afterwards.
    void OpenGate() {
        std::vector<Parked*> all;
        {
            std::lock_guard lock(gateMutex);
            gateOpen = true;
            all.swap(parked);
            waiters += static_cast<int>(all.size());
        }
        for (Parked* p : all) {
            p->go.release();
        }
    }

    ~Impl() {
        for (int fd : {listenFd, epollFd, stopFd}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    // Returns the port in use, or -1 on failure. The port is read back from the socket, so asking
    // for port 0 reports the one the system picked. Descriptors opened before a failure are left
    // to the destructor.
    int Bind() {
        // Every connection is a descriptor; take all the process may have.
        rlimit files{};
        if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_PASSIVE;
        addrinfo* found = nullptr;
        const std::string port = std::to_string(options.port);
        if (::getaddrinfo(options.address.c_str(), port.c_str(), &hints, &found) != 0) {
            return -1;
        }
        // Tries the resolved addresses in order and keeps the first that can be bound and listened
        // on.
        for (addrinfo* at = found; at && listenFd < 0; at = at->ai_next) {
            const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
            const int on = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            if (fd >= 0 && ::bind(fd, at->ai_addr, at->ai_addrlen) == 0 && ::listen(fd, 4096) == 0) {
                listenFd = fd;
            } else if (fd >= 0) {
                ::close(fd);
            }
        }
        ::freeaddrinfo(found);
        if (listenFd < 0) {
            return -1;
        }
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&bound), &length);
        epollFd = ::epoll_create1(EPOLL_CLOEXEC);
        stopFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        // Neither event is one-shot, so a pending client or the stop signal is reported again
        // until it has been dealt with.
        epoll_event listenEvent{EPOLLIN, {.ptr = &listenTag}};
        epoll_event stopEvent{EPOLLIN, {.ptr = &stopTag}};
        if (epollFd < 0 || stopFd < 0 || ::epoll_ctl(epollFd, EPOLL_CTL_ADD, listenFd, &listenEvent) != 0 ||
            ::epoll_ctl(epollFd, EPOLL_CTL_ADD, stopFd, &stopEvent) != 0) {
            return -1;
        }
        return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                                 : reinterpret_cast<sockaddr_in&>(bound).sin_port);
    }

    void Run() {
        std::vector<std::thread> pool;
        for (int i = 0; i < std::max(1, options.threads); ++i) {
            pool.emplace_back([this] { Work(); });
        }
        std::thread sweeper([this] { Sweep(); });
        // The order matters: workers first, then the sweeper. After both joins no other thread of
        // the server can hold a connection, so the rest can be closed and deleted directly.
        for (auto& thread : pool) {
            thread.join();
        }
        {
            // Taking the mutex once waits until the sweeper is asleep or finished, so the
            // notification cannot fall between its test of `stopping` and its wait.
            std::lock_guard lock(sweepMutex);
        }
        sweepWake.notify_all();
        sweeper.join();
        std::lock_guard lock(tableMutex);
        for (Connection* c : connections) {
            ::close(c->fd);
            metrics.ConnectionClosed();
            delete c;
        }
        connections.clear();
        perAddress.clear();
    }

    void Stop() {
        // Set before anything is woken, so that woken threads see it; answers composed from here
        // on also close their connections.
        stopping = true;
        if (stopFd >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(stopFd, &one, sizeof one);
        }
        OpenGate(); // parked threads too must see the stop
        sweepWake.notify_all();
    }

    void Work() {
        epoll_event event{};
        // Lives on this thread's stack for the whole loop, so the pointer in `parked` stays valid
        // while the thread sleeps.
        Parked self;
        while (true) {
            EnterWait(self);
            // Takes a single event, leaving others for other threads instead of holding them back
            // behind a slow handler.
            const int n = ::epoll_wait(epollFd, &event, 1, -1);
            LeaveWait();
            if (n < 0 && errno != EINTR) {
                LogError("epoll_wait failed: {}", std::strerror(errno));
                return;
            }
            if (n <= 0) {
                continue;
            }
            if (event.data.ptr == &stopTag) {
                // The event is not consumed, so the remaining workers receive it as well.
                return;
            }
            if (event.data.ptr == &listenTag) {
                Accept();
                continue;
            }
            Serve(*static_cast<Connection*>(event.data.ptr));
        }
    }

    // Closes connections past their deadline: a shutdown wakes the owner
    // through the epoll set, which then closes (so a descriptor is only
    // ever closed by the one thread that holds its connection).
    void Sweep() {
        std::unique_lock wait(sweepMutex);
        while (!stopping) {
            sweepWake.wait_for(wait, std::chrono::milliseconds(kSweepMs));
            const std::int64_t now = NowMs();
            // Held through the shutdown below: Close erases a connection under this mutex before
            // closing it, so the descriptor cannot meanwhile belong to a new client.
            std::lock_guard lock(tableMutex);
            for (Connection* c : connections) {
                const std::int64_t deadline = c->deadline.load(std::memory_order_relaxed);
                // A zero deadline means a thread holds the connection. The exchange comes last, so
                // that only a missed deadline marks it, and only once.
                if (deadline == 0 || now < deadline || c->expired.exchange(true)) {
                    continue;
                }
                // For a head or body only the reading side is shut, which still wakes the owner
                // but lets Expire send its answer.
                const Wait kind = c->waiting.load();
                // A request cut off in its head or body is told 408 first.
                ::shutdown(c->fd, kind == Wait::Head || kind == Wait::Body ? SHUT_RD : SHUT_RDWR);
            }
        }
    }

    // Turns away a client that never entered the tables, so there is no Connection to clean up and
    // the descriptor is closed here.
    void Refuse(int fd, const std::string& peer) {
        metrics.ConnectionRefused();
        static const std::string answer = [] {
            const std::string body = R"({"error":"too many connections"})";
            return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nRetry-After: 1\r\nConnection: close\r\n"
                   "Content-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body;
        }();
        // One attempt without waiting, its result ignored: a refused client must not hold up the
        // accept loop.
        [[maybe_unused]] const ssize_t n = ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(fd);
        const std::int64_t second = NowMs() / 1000;
        // The exchange lets the first thread in a second log and the others see that second
        // already stored.
        if (lastRefusalLog.exchange(second) != second) {
            LogWarning("refused connections over the cap (latest from {}); see wordlace_connections_refused_total", peer);
        }
    }

    // Accepts until the queue is empty, which the non-blocking socket reports as an error that
    // ends the loop. Several threads may be here at once.
    void Accept() {
        while (true) {
            sockaddr_storage address{};
            socklen_t length = sizeof address;
            const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) {
                    // A signal or a client that gave up while queued says nothing about the next
                    // one in the queue.
                    continue;
                }
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    const std::int64_t second = NowMs() / 1000;
                    if (lastRefusalLog.exchange(second) != second) {
                        LogError("cannot accept connections: {}", std::strerror(errno));
                    }
                    // The listening socket stays ready; give closes a moment.
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                return;
            }
            std::string peer = PeerAddress(address);
            Connection* c = nullptr;
            {
                // Both caps are tested and the connection counted under one lock; otherwise two
                // threads could each take the last place.
                std::lock_guard lock(tableMutex);
                std::size_t& fromPeer = perAddress[peer];
                if (connections.size() < options.maxConnections && fromPeer < options.maxConnectionsPerAddress) {
                    ++fromPeer;
                    c = new Connection(fd, peer, options.limits);
                    connections.insert(c);
                } else if (fromPeer == 0) {
                    // The lookup above made an entry with count zero; removing it keeps refused
                    // addresses from piling up in the table.
                    perAddress.erase(peer);
                }
            }
            if (!c) {
                Refuse(fd, peer);
                continue;
            }
            metrics.ConnectionOpened();
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            const std::int64_t now = NowMs();
            c->idleSince = now;
            c->requestStart = now; // a new connection owes its first head at once
            // State and deadline are set before the connection joins the epoll set, because
            // another thread may serve it, or even delete it, as soon as it has.
            c->waiting = Wait::Head;
            c->deadline = now + options.headTimeoutMs;
            epoll_event event{EPOLLIN | EPOLLONESHOT, {.ptr = c}};
            if (::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event) != 0) {
                Close(*c);
            }
        }
    }

    // Deletes the connection, so callers must return without touching it. It leaves the tables
    // before the descriptor is closed, which keeps the sweeper away from a number the system may
    // reuse at once.
    void Close(Connection& c) {
        {
            std::lock_guard lock(tableMutex);
            connections.erase(&c);
            // The entry goes with its last connection, so the table holds just the addresses that
            // are connected now.
            if (const auto found = perAddress.find(c.peer); found != perAddress.end() && --found->second == 0) {
                perAddress.erase(found);
            }
        }
        ::close(c.fd);
        metrics.ConnectionClosed();
        delete &c;
    }

    // Gives up ownership. The fields are stored first because another thread may take the event
    // before epoll_ctl returns; after this call the connection must not be used, whether arming
    // worked or it was closed.
    void Arm(Connection& c, std::uint32_t events, Wait kind, std::int64_t deadline) {
        c.waiting = kind;
        c.deadline = deadline;
        epoll_event event{events | EPOLLONESHOT, {.ptr = &c}};
        if (::epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &event) != 0) {
            Close(c);
        }
    }

    // Waits for more of the request, or for the next one.
    void ArmForInput(Connection& c) {
        // Deadlines run from the start of each stage, not from the last byte, so a client sending
        // a byte now and then gains no time. With a head timeout of 10000 ms, a head begun at 5000
        // is due by 15000 however many reads it takes.
        if (!c.parser.Started()) {
            Arm(c, EPOLLIN, Wait::Idle, c.idleSince + options.idleTimeoutMs);
        } else if (c.parser.InHead()) {
            Arm(c, EPOLLIN, Wait::Head, c.requestStart + options.headTimeoutMs);
        } else {
            Arm(c, EPOLLIN, Wait::Body, c.bodyStart + options.bodyTimeoutMs);
        }
    }

    // Entry point for an event on a connection, and the start of this thread's ownership. Clearing
    // the state and the deadline tells the sweeper to leave it alone; an expiry already marked
    // takes precedence over whatever the event was for.
    void Serve(Connection& c) {
        const Wait was = c.waiting.exchange(Wait::None);
        c.deadline = 0;
        if (c.expired) {
            Expire(c, was);
            return;
        }
        if (c.draining) {
            Drain(c);
            return;
        }
        // Unsent output goes first. Once it is out, the code falls through to reading, because
        // further requests may already lie in `in` and no new event would announce them.
        if (c.HasOutput() && !Send(c)) {
            return;
        }
        ReadAndAnswer(c);
    }

    void Expire(Connection& c, Wait was) {
        metrics.ConnectionTimedOut();
        // A connection on which no request has begun is closed without an answer, as is one that
        // missed an idle, write or drain deadline.
        if ((was == Wait::Head || was == Wait::Body) && c.parser.Started()) {
            HttpResponse res;
            SendError(res, {408, was == Wait::Head ? "request head took too long" : "request body took too long"});
            LogWarning("refused {} {} with 408: {}", Printable(c.parser.Request().method, 16), Printable(c.parser.Request().path),
                       "deadline missed");
            Compose(c, res, false, false);
            const std::string out = c.outHead + c.outBody;
            // A single attempt without waiting, since the connection is closed next whatever was
            // sent.
            [[maybe_unused]] const ssize_t n = ::send(c.fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        Close(c);
    }

    // Sends what waits; false when the connection is no longer ours (closed,
    // or waiting in the epoll set to take more).
    bool Send(Connection& c) {
        while (true) {
            const std::size_t total = c.outHead.size() + c.outBody.size();
            if (c.outSent < total) {
                // Head and body go out in one call without being copied together; a partial send
                // may end in either of them.
                iovec parts[2];
                int count = 0;
                if (c.outSent < c.outHead.size()) {
                    parts[count++] = {c.outHead.data() + c.outSent, c.outHead.size() - c.outSent};
                    if (!c.outBody.empty()) {
                        parts[count++] = {c.outBody.data(), c.outBody.size()};
                    }
                } else {
                    // With a head of 200 bytes and outSent at 300, sending resumes at byte 100 of
                    // the body.
                    const std::size_t at = c.outSent - c.outHead.size();
                    parts[count++] = {c.outBody.data() + at, c.outBody.size() - at};
                }
                msghdr message{};
                message.msg_iov = parts;
                message.msg_iovlen = static_cast<std::size_t>(count);
                // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a
                // SIGPIPE, which by default would end the process.
                const ssize_t n = ::sendmsg(c.fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    c.outSent += static_cast<std::size_t>(n);
                    continue;
                }
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    // The deadline is renewed each time the socket fills up, so it limits a stall
                    // and not the length of the whole answer.
                    Arm(c, EPOLLOUT, Wait::Write, NowMs() + options.writeTimeoutMs);
                    return false;
                }
                Close(c);
                return false;
            }
            // More is pulled only when everything before it has been sent, so a slow client holds
            // back the source and memory stays near one batch.
            if (c.stream) {
                c.outHead.clear();
                c.outBody.clear();
                c.outSent = 0;
                PullStream(c);
                continue;
            }
            c.outHead.clear();
            c.outSent = 0;
            // clear() alone would keep the room of a large answer; swapping with an empty string
            // releases it.
            if (c.outBody.capacity() > kKeepBuffer) {
                std::string().swap(c.outBody);
            }
            c.outBody.clear();
            if (c.closeAfterWrite) {
                // After a parse error the client may still be sending, so its input is drained
                // first; other closing answers need no such wait.
                if (c.parser.ErrorStatus() != 0) {
                    BeginDrain(c);
                } else {
                    Close(c);
                }
                return false;
            }
            return true;
        }
    }

    // The next pieces of a streamed answer, in chunked framing.
    static void PullStream(Connection& c) {
        std::string piece;
        while (c.outBody.size() < kStreamBatch) {
            piece.clear();
            const bool more = c.stream(piece);
            // An empty piece is skipped, because a chunk of size zero would end the body early. A
            // piece of 26 bytes goes out as "1a", the bytes, and a line end.
            if (!piece.empty()) {
                c.outBody += fmt::format("{:x}\r\n", piece.size());
                c.outBody += piece;
                c.outBody += "\r\n";
            }
            // Tested after the piece is added, since the source may give its last piece together
            // with false.
            if (!more) {
                c.outBody += "0\r\n\r\n";
                c.stream = nullptr;
                return;
            }
        }
    }

    void BeginDrain(Connection& c) {
        ::shutdown(c.fd, SHUT_WR);
        // Makes Serve return to Drain on later events, so nothing more of this connection is
        // parsed.
        c.draining = true;
        c.drainStart = NowMs();
        c.in.clear();
        c.inPos = 0;
        Drain(c);
    }

    void Drain(Connection& c) {
        char sink[16384];
        while (true) {
            const ssize_t n = ::recv(c.fd, sink, sizeof sink, MSG_DONTWAIT);
            // Goes on reading until the total reaches kMaxDrain. That limit, the client's own
            // close and a read error all lead to the Close below.
            if (n > 0 && (c.drained += static_cast<std::size_t>(n)) < kMaxDrain) {
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // Counted from drainStart, so arriving bytes do not extend the time.
                Arm(c, EPOLLIN, Wait::Drain, c.drainStart + kDrainMs);
                return;
            }
            Close(c);
            return;
        }
    }

    // Alternates between two steps: the inner loop answers the requests already in `in`, and the
    // outer one reads more once the parser asks for it. It ends by arming or closing the
    // connection, so the caller must not touch it afterwards.
    void ReadAndAnswer(Connection& c) {
        while (true) {
            while (true) {
                const bool started = c.parser.Started();
                const bool inHead = c.parser.InHead();
                const RequestParser::Step step = c.parser.Feed(c.in, &c.inPos);
                // The parser's state is compared before and after Feed to note when a request
                // began and when its head ended. One call may do both, so the tests are separate.
                if (!started && c.parser.Started()) {
                    c.requestStart = NowMs();
                }
                if (inHead && !c.parser.InHead()) {
                    c.bodyStart = NowMs();
                }
                if (step == RequestParser::Step::NeedMore) {
                    break;
                }
                if (step == RequestParser::Step::SendContinue) {
                    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                    // Sent directly and not through outHead, as it is no final answer; the parser
                    // then carries on with the body.
                    [[maybe_unused]] const ssize_t n = ::send(c.fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                    continue;
                }
                if (step == RequestParser::Step::Failed) {
                    AnswerFailure(c);
                } else {
                    Answer(c);
                }
                // Each answer is sent before the next request is parsed, which keeps answers in
                // request order and stops work for a client that does not read.
                if (!Send(c)) {
                    return;
                }
            }
            // The consumed bytes are dropped once per read rather than after each request, which
            // saves moving the rest of the buffer every time.
            if (c.inPos > 0) {
                c.in.erase(0, c.inPos);
                c.inPos = 0;
            }
            // Read into the thread's buffer, so that a connection keeps only
            // the bytes it was sent, not a whole read's room.
            thread_local std::array<char, kReadChunk> chunk;
            const ssize_t n = ::recv(c.fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
            if (n > 0) {
                c.in.append(chunk.data(), static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (c.in.empty() && c.in.capacity() > kKeepBuffer) {
                    std::string().swap(c.in); // an idle connection keeps no large buffer
                }
                ArmForInput(c);
                return;
            }
            Close(c); // the client closed or the connection broke
            return;
        }
    }

    void Answer(Connection& c) {
        HttpRequest& req = c.parser.Request();
        req.peer = c.peer;
        const bool head = req.method == "HEAD";
        // The handler sees GET, so routes need no HEAD case of their own. The method is put back
        // afterwards for the access log, and Compose leaves out the body.
        if (head) {
            req.method = "GET";
        }
        const auto start = Clock::now();
        HttpResponse res;
        handler(req, res);
        if (head) {
            req.method = "HEAD";
        }
        // Compose and Record read the request through the parser, so both must run before Reset.
        const bool keep = c.parser.KeepAlive() && !stopping;
        Compose(c, res, keep, head);
        Record(c, res, start);
        c.parser.Reset();
        c.idleSince = NowMs();
    }

    // Answers a request the parser rejected. It may have failed before the method or path was
    // known, so either can be empty here.
    void AnswerFailure(Connection& c) {
        const auto start = Clock::now();
        HttpRequest& req = c.parser.Request();
        LogWarning("refused {} {} from {} with {}: {}", Printable(req.method, 16), Printable(req.path), c.peer,
                   c.parser.ErrorStatus(), c.parser.ErrorReason());
        HttpResponse res;
        SendError(res, {c.parser.ErrorStatus(), c.parser.ErrorReason()});
        Compose(c, res, false, false);
        Record(c, res, start);
        // The parser keeps its error, so Send drains before closing.
    }

    // Must follow Compose, because the byte count comes from outBody: a streamed answer and one to
    // HEAD are recorded with 0 bytes.
    void Record(Connection& c, const HttpResponse& res, Clock::time_point start) {
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        metrics.CountRequest(res.status, seconds);
        const HttpRequest& req = c.parser.Request();
        accessLog.Record(c.peer, req.method.empty() ? "-" : req.method, req.path.empty() ? "-" : req.path, res.status,
                         c.stream ? 0 : c.outBody.size(), seconds);
    }

    // Turns a response into the connection's output and moves its body and stream out of it;
    // nothing is sent until Send runs.
    void Compose(Connection& c, HttpResponse& res, bool keep, bool headOnly) {
        const bool http10 = c.parser.Http10();
        std::string& out = c.outHead;
        out.clear();
        out += "HTTP/1.1 ";
        out += std::to_string(res.status);
        out += ' ';
        out += StatusText(res.status);
        out += "\r\n";
        out += DateHeader();
        out += "Content-Type: ";
        out += res.contentType;
        out += "\r\n";
        for (const auto& [name, value] : res.headers) {
            out += name;
            out += ": ";
            out += value;
            out += "\r\n";
        }
        if (res.stream && http10) {
            // No chunked framing for HTTP/1.0: gather the pieces.
            while (res.stream(res.body)) {
            }
            // Clearing the stream sends the gathered body down the Content-Length branch below.
            res.stream = nullptr;
        }
        if (res.stream) {
            out += "Transfer-Encoding: chunked\r\n";
        } else {
            out += "Content-Length: ";
            // Taken before the body is dropped for HEAD, so the header gives the length that the
            // same GET would have.
            out += std::to_string(res.body.size());
            out += "\r\n";
        }
        // HTTP/1.1 keeps a connection open unless told otherwise, while HTTP/1.0 closes it unless
        // told otherwise, so each case names only its exception.
        if (!keep) {
            out += "Connection: close\r\n";
        } else if (http10) {
            out += "Connection: keep-alive\r\n";
        }
        out += "\r\n";
        c.outSent = 0;
        c.outBody = headOnly ? std::string() : std::move(res.body);
        // For HEAD a stream is dropped without being pulled.
        c.stream = headOnly ? nullptr : std::move(res.stream);
        c.closeAfterWrite = !keep;
    }
};

HttpServer::HttpServer(ServerOptions options, RequestHandler handler, Metrics& metrics, AccessLog& accessLog)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(handler), metrics, accessLog)) {}

HttpServer::~HttpServer() = default;

int HttpServer::Bind() { return impl_->Bind(); }

void HttpServer::Run() { impl_->Run(); }

void HttpServer::Stop() { impl_->Stop(); }

} // namespace OnlineService
