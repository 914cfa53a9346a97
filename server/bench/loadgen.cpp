// Load generator for the server comparison: PUT or GET of one 1 KB record per
// client, each client on its own keep-alive connection, for a fixed time;
// every PUT sends the record with a new revision number.
//
//   wordlace-loadgen free-port
//   wordlace-loadgen wait PORT
//   wordlace-loadgen record                      the 1 KB record, for nginx to serve
//   wordlace-loadgen compare OUR_PORT JSON_SERVER_PORT SECONDS
//   wordlace-loadgen versus OUR_PORT NGINX_PORT SECONDS     16 clients, ours against nginx
//   wordlace-loadgen scale OUR_PORT SECONDS      PUT and GET at 1 to 256 clients
//   wordlace-loadgen crowd OUR_PORT SECONDS      one client's latency, quiet and beside
//                                                2,000 idle and 200 slow-header connections
//   wordlace-loadgen run ours|json-server|nginx put|get PORT CLIENTS SECONDS [USERS]
//                                                one row; against ours, USERS accounts
//                                                (default one a client) taken in turn
//
// Against our server each client signs in and works on users/<uid>.json;
// against json-server on /users/<n> (records 1..16 exist beforehand); against
// nginx, GET of /record.json (the same record as a file) and PUT to /put,
// which nginx answers with the record and a discarded body.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Picks the paths and the setup: ours signs in for an account, json-server uses numbered records,
// and nginx serves one file.
enum class Target { Ours, JsonServer, Nginx };
enum class Mode { Put, Get };

// What one Measure run found. Times are in milliseconds, and requests counts good answers only. An
// all-zero Result means the setup failed, which is why the callers test requests as well as
// errors.
struct Result {
    long requests = 0;
    long errors = 0;
    double seconds = 0;
    double p50 = 0;
    double p99 = 0;
    double Rate() const { return seconds > 0 ? static_cast<double>(requests) / seconds : 0; }
};

// A profile-like record of exactly 1024 bytes. Its "rev" field (fixed
// width) changes on every PUT, so each write really changes the stored row:
// SQLite skips rewriting a row whose bytes are unchanged.
constexpr std::string_view kRevField = R"("rev":")";
// Record writes this many zeros and SetRev overwrites exactly as many digits, so the two must
// agree. Revisions above 999,999,999 would lose their leading digits.
constexpr std::size_t kRevDigits = 9;

// Pads with x up to the fixed size, so a longer ID just means less padding: record 16 has one x
// fewer than record 1. The subtraction is unsigned, so the fields and the tail together must stay
// under 1024 bytes when fields are added.
std::string Record(int id) {
    std::string body = R"({"id":)" + std::to_string(id) + R"(,)" + std::string(kRevField) + std::string(kRevDigits, '0') +
        R"(","purchased_cnt":0,"hint":3,"cash":1200,"first_played_tm":"2026-12-22 10:00:00","last_played_tm":"2026-12-23 09:00:00",)"
        R"("step_1":41,"step_2":17,"step_3":9,"step_4":3,"step_5":1,"daily_bonus_cnt":6,"reward_ads_cnt":2,"c_v":"1.0.3","pad":")";
    const std::string tail = "\"}";
    body += std::string(1024 - body.size() - tail.size(), 'x');
    return body + tail;
}

// Writes `rev` into the record's fixed-width field.
void SetRev(std::string& body, unsigned long rev) {
    // The body must come from Record, since the search result is used without a test for "not
    // found".
    const std::size_t at = body.find(kRevField) + kRevField.size();
    // Fills the digits from right to left and pads with zeros: 42 becomes 000000042. The length
    // never changes, so each PUT stays at 1024 bytes.
    for (std::size_t i = kRevDigits; i-- > 0; rev /= 10) {
        body[at + i] = static_cast<char>('0' + rev % 10);
    }
}

// A named string, so that Measure can bind a reference to it inside the timed section without
// building a copy.
const std::string kNginxPut = "/put";

// Belongs to one thread once measuring starts, so nothing in it needs a lock. The HTTP client is
// held by pointer because it cannot be built without a host, and the vector of clients is created
// before Prepare supplies one.
struct Client {
    std::unique_ptr<httplib::Client> http;
    httplib::Headers headers;
    std::string path;
    std::string body;
    // Further accounts this client writes in turn (paths and headers).
    std::vector<std::pair<std::string, httplib::Headers>> more;
};

// Signs in one more account on the client's connection: its record's path
// and the header with its token.
bool SignIn(httplib::Client& http, std::string& path, httplib::Headers& headers) {
    // Every call asks for a new anonymous account, so repeated runs do not work on each other's
    // records.
    const auto answer = http.Post("/auth/anonymous", "", "application/json");
    if (!answer || answer->status != 200) {
        return false;
    }
    const auto json = nlohmann::json::parse(answer->body);
    path = "/users/" + json["uid"].get<std::string>() + ".json";
    headers = {{"Authorization", "Bearer " + json["token"].get<std::string>()}};
    return true;
}

// Connects one client and stores its record before the timing begins, so that a GET finds
// something to read and a wrong port or a refused login shows up as false here.
bool Prepare(Target target, int port, int index, Client& client, int accounts) {
    client.http = std::make_unique<httplib::Client>("127.0.0.1", port);
    client.http->set_keep_alive(true);
    // Headers and body go out as two writes; without this, Nagle holds the
    // body until the server's delayed ACK, 40 ms per PUT.
    client.http->set_tcp_nodelay(true);
    client.http->set_read_timeout(10);
    client.body = Record(index + 1);
    // The file is already there for nginx, so one GET is enough to show that the server answers;
    // there is no account and no first PUT.
    if (target == Target::Nginx) {
        client.path = "/record.json";
        return static_cast<bool>(client.http->Get(client.path));
    }
    if (target == Target::JsonServer) {
        // The index counts from 0 and the records from 1, so 16 clients use records 1 to 16.
        client.path = "/users/" + std::to_string(index + 1);
    } else if (!SignIn(*client.http, client.path, client.headers)) {
        return false;
    }
    const auto put = client.http->Put(client.path, client.headers, client.body, "application/json");
    if (!put || put->status != 200) {
        return false;
    }
    for (int i = 1; i < accounts; ++i) {
        // These references point into the vector and hold only until the next emplace_back, which
        // is why each account is finished within its own pass.
        auto& [path, headers] = client.more.emplace_back();
        if (!SignIn(*client.http, path, headers)) {
            return false;
        }
        const auto first = client.http->Put(path, headers, client.body, "application/json");
        if (!first || first->status != 200) {
            return false;
        }
    }
    // Adds the client's first account to the rotation too: with accounts = 3, the loop makes two
    // and this the third. With a single account the list stays empty and the thread uses path and
    // headers directly.
    if (!client.more.empty()) {
        client.more.emplace_back(client.path, client.headers);
    }
    return true;
}

// `users` accounts in all, spread over the clients (at least one each).
Result Measure(Target target, Mode mode, int port, int concurrency, double seconds, int users = 0) {
    std::vector<Client> clients(static_cast<std::size_t>(concurrency));
    for (int i = 0; i < concurrency; ++i) {
        // Shares the users out with at most one account of difference: 10 users over 4 clients
        // gives 3, 3, 2 and 2. With users = 0 the division gives 0, and max raises it to one each.
        const int accounts = target == Target::Ours ? std::max(1, (users + concurrency - 1 - i) / concurrency) : 1;
        if (!Prepare(target, port, i, clients[static_cast<std::size_t>(i)], accounts)) {
            std::fprintf(stderr, "loadgen: could not set up client %d on port %d\n", i, port);
            return {};
        }
    }
    std::atomic<bool> measuring{false};
    std::atomic<bool> stop{false};
    // One slot per thread, sized before the threads start, so they write without a lock and no
    // slot moves.
    std::vector<std::vector<double>> latencies(clients.size());
    std::vector<long> errors(clients.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        // The index is captured by value because the loop goes on changing it; the rest is
        // captured by reference and stays alive until the joins below.
        threads.emplace_back([&, i] {
            Client& c = clients[i];
            // Room for 200,000 samples up front keeps the vector from growing, and pausing the
            // client, during the run.
            latencies[i].reserve(200000);
            // Starts at 1 because Record stored revision 0, so the first PUT already changes the
            // row.
            for (unsigned long rev = 1; !stop; ++rev) {
                if (mode == Mode::Put) {
                    SetRev(c.body, rev);
                }
                // Takes the accounts in turn: with three of them, revisions 1, 2, 3, 4 use entries
                // 1, 2, 0, 1.
                const auto* account = c.more.empty() ? nullptr : &c.more[rev % c.more.size()];
                const std::string& ownPath = account ? account->first : c.path;
                const httplib::Headers& headers = account ? account->second : c.headers;
                const auto start = Clock::now();
                const std::string& path = target == Target::Nginx && mode == Mode::Put ? kNginxPut : ownPath;
                const auto answer = mode == Mode::Put ? c.http->Put(path, headers, c.body, "application/json")
                                                      : c.http->Get(path, headers);
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                // Decided when the answer arrives, so a request begun in the warm-up counts if it
                // ends inside the window, and one still open when the window closes does not.
                if (!measuring) {
                    continue;
                }
                // The size test catches a 200 that does not carry the record, for PUT as well as
                // GET. Errors are counted apart and leave no latency, so they raise neither the
                // rate nor the percentiles.
                if (!answer || answer->status != 200 || answer->body.size() < 1000) {
                    ++errors[i];
                } else {
                    latencies[i].push_back(ms);
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1000)); // warm-up
    measuring = true;
    const auto begin = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    measuring = false;
    // The rate uses the measured time, because a sleep may last longer than asked.
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    // Set after measuring is off, so requests still finishing are not counted. Each thread
    // completes its current request before it sees the flag.
    stop = true;
    for (auto& thread : threads) {
        // The results may be read only after the joins, since the vectors themselves are not
        // synchronized.
        thread.join();
    }
    std::vector<double> all;
    Result result;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        // The samples are pooled so that the percentiles cover all requests, which an average of
        // per-client percentiles would not.
        all.insert(all.end(), latencies[i].begin(), latencies[i].end());
        result.errors += errors[i];
    }
    std::sort(all.begin(), all.end());
    result.requests = static_cast<long>(all.size());
    result.seconds = elapsed;
    if (!all.empty()) {
        // Reads the percentiles by position in the sorted list: with 200 samples p50 is index 100
        // and p99 is index 198, the second largest.
        result.p50 = all[all.size() / 2];
        result.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    return result;
}

// Binding to port 0 lets the system choose a free port, and getsockname reads back which one. The
// socket is closed again so that the caller's server can bind it; nothing reserves the port in
// between. Returns 0 on failure.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (fd >= 0) close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

// Any HTTP answer counts, whatever its status, since the question is only whether the server is
// up. It gives up after 300 tries with 100 ms between them, so after at least 30 seconds.
bool WaitForPort(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(1);
    for (int i = 0; i < 300; ++i) {
        if (client.Get("/")) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Measures the two servers one after the other for each row, so they do not compete for the
// machine. A failed row is still printed, and the exit code becomes 1 at the end.
int Compare(int ours, int theirs, double seconds) {
    std::printf("| request | clients | wordlace-server req/s | p50 / p99 ms | json-server req/s | p50 / p99 ms | ratio |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    int failures = 0;
    for (const Mode mode : {Mode::Put, Mode::Get}) {
        for (const int concurrency : {1, 16}) {
            const Result a = Measure(Target::Ours, mode, ours, concurrency, seconds);
            const Result b = Measure(Target::JsonServer, mode, theirs, concurrency, seconds);
            // The whole condition is one truth value, so a row adds at most 1 however many errors
            // it had.
            failures += a.errors + b.errors > 0 || a.requests == 0 || b.requests == 0;
            std::printf("| %s 1 KB | %d | %.0f | %.2f / %.2f | %.0f | %.2f / %.2f | %.1fx |%s\n", mode == Mode::Put ? "PUT" : "GET",
                        concurrency, a.Rate(), a.p50, a.p99, b.Rate(), b.p50, b.p99, b.Rate() > 0 ? a.Rate() / b.Rate() : 0.0,
                        a.errors + b.errors > 0 ? " (errors!)" : "");
            // Shows each row as soon as it is measured, even when the output goes to a pipe or a
            // file and would otherwise be buffered.
            std::fflush(stdout);
        }
    }
    return failures == 0 ? 0 : 1;
}

// Without b the row has the four columns of Scale's table; with b it gains the other server's
// rate, its latencies and the ratio, as in Versus. The column count must match the header the
// caller printed.
void Row(const char* what, int clients, const Result& a, const Result* b) {
    std::printf("| %s | %d | %.0f | %.2f / %.2f |", what, clients, a.Rate(), a.p50, a.p99);
    if (b) {
        std::printf(" %.0f | %.2f / %.2f | %.2fx |", b->Rate(), b->p50, b->p99, b->Rate() > 0 ? a.Rate() / b->Rate() : 0.0);
    }
    std::printf("%s\n", a.errors > 0 || (b && b->errors > 0) ? " (errors!)" : "");
    std::fflush(stdout);
}

int Versus(int ours, int nginx, double seconds) {
    std::printf("| request | clients | wordlace-server req/s | p50 / p99 ms | nginx req/s | p50 / p99 ms | ratio |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    int failures = 0;
    for (const Mode mode : {Mode::Put, Mode::Get}) {
        const Result a = Measure(Target::Ours, mode, ours, 16, seconds);
        const Result b = Measure(Target::Nginx, mode, nginx, 16, seconds);
        failures += a.errors + b.errors > 0 || a.requests == 0 || b.requests == 0;
        Row(mode == Mode::Put ? "PUT 1 KB" : "GET 1 KB", 16, a, &b);
    }
    return failures == 0 ? 0 : 1;
}

// Measure runs one thread per client, so the last step has 256 threads in this process as well as
// 256 connections to the server.
int Scale(int ours, double seconds) {
    std::printf("| request | clients | wordlace-server req/s | p50 / p99 ms |\n|---|---|---|---|\n");
    int failures = 0;
    for (const Mode mode : {Mode::Put, Mode::Get}) {
        for (const int clients : {1, 4, 16, 64, 256}) {
            const Result r = Measure(Target::Ours, mode, ours, clients, seconds);
            failures += r.errors > 0 || r.requests == 0;
            Row(mode == Mode::Put ? "PUT 1 KB" : "GET 1 KB", clients, r, nullptr);
        }
    }
    return failures == 0 ? 0 : 1;
}

// A plain socket on loopback; -1 when it cannot connect.
int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed socket call gives -1, which connect rejects, so this one test covers both failures.
    // On success the caller owns the descriptor and closes it.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Takes the quiet figure first, then opens the crowd and measures again while it is held open. The
// process needs a file descriptor limit above 2,200; if it runs out, Connect fails and the run
// ends with a message.
int Crowd(int ours, double seconds) {
    const Result quiet = Measure(Target::Ours, Mode::Get, ours, 1, seconds);
    // Idle clients: one request each, then nothing (kept alive).
    std::vector<int> idle;
    const std::string health = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (int i = 0; i < 2000; ++i) {
        const int fd = Connect(ours);
        char answer[512];
        // Waiting for the answer makes sure the server has handled this request before the
        // connection goes idle. MSG_NOSIGNAL turns a write to a closed connection into an error
        // instead of a signal that ends the process.
        if (fd < 0 || send(fd, health.data(), health.size(), MSG_NOSIGNAL) <= 0 || recv(fd, answer, sizeof answer, 0) <= 0) {
            std::fprintf(stderr, "loadgen: idle connection %d failed\n", i);
            return 1;
        }
        idle.push_back(fd);
    }
    // Slow clients: a head that never ends, one more byte a second.
    std::vector<int> slow;
    for (int i = 0; i < 200; ++i) {
        const int fd = Connect(ours);
        const std::string start = "PUT /config HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        if (fd < 0 || send(fd, start.data(), start.size(), MSG_NOSIGNAL) <= 0) {
            std::fprintf(stderr, "loadgen: slow connection %d failed\n", i);
            return 1;
        }
        slow.push_back(fd);
    }
    std::atomic<bool> stop{false};
    // Started once the list is complete, so the thread reads it without a lock.
    std::thread trickle([&] {
        while (!stop) {
            for (const int fd : slow) {
                // MSG_DONTWAIT keeps one full connection from delaying the bytes for the others.
                // The result is ignored, so a connection the server has closed is simply passed
                // over.
                send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    });
    const Result crowded = Measure(Target::Ours, Mode::Get, ours, 1, seconds);
    stop = true;
    // Joined before the sockets are closed, so that no byte goes to a closed descriptor or to one
    // whose number has been reused. This can wait out the thread's one-second sleep.
    trickle.join();
    for (const int fd : idle) {
        close(fd);
    }
    for (const int fd : slow) {
        close(fd);
    }
    std::printf("| one client's GET 1 KB | req/s | p50 / p99 ms |\n|---|---|---|\n");
    std::printf("| quiet | %.0f | %.2f / %.2f |\n", quiet.Rate(), quiet.p50, quiet.p99);
    std::printf("| beside 2,000 idle and 200 slow-header connections | %.0f | %.2f / %.2f |\n", crowded.Rate(), crowded.p50,
                crowded.p99);
    std::printf("p99 ratio crowded / quiet: %.2f\n", quiet.p99 > 0 ? crowded.p99 / quiet.p99 : 0.0);
    // The exit code reflects errors and missing answers; a high ratio alone does not make the run
    // fail.
    return quiet.errors + crowded.errors == 0 && crowded.requests > 0 ? 0 : 1;
}

Target TargetNamed(const std::string& name) {
    // Anything other than ours or nginx selects json-server.
    return name == "ours" ? Target::Ours : name == "nginx" ? Target::Nginx : Target::JsonServer;
}

// Matches the command word together with its argument count, so a known command with too few or
// too many arguments falls through to the usage text and returns 2.
int Main(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "free-port") {
        const int port = FreePort();
        if (port == 0) {
            std::fprintf(stderr, "wordlace-loadgen: no free port on the loopback\n");
            return 1;
        }
        // The port stands alone on standard output and errors go to standard error, so a script
        // can capture the number.
        std::printf("%d\n", port);
        return 0;
    }
    if (args.size() == 2 && args[0] == "wait") {
        return WaitForPort(std::stoi(args[1])) ? 0 : 1;
    }
    if (args.size() == 4 && args[0] == "compare") {
        return Compare(std::stoi(args[1]), std::stoi(args[2]), std::stod(args[3]));
    }
    if (args.size() == 1 && args[0] == "record") {
        // Printed without a newline, so the saved file is exactly the 1024 bytes that clients send
        // in a PUT.
        std::printf("%s", Record(1).c_str());
        return 0;
    }
    if (args.size() == 4 && args[0] == "versus") {
        return Versus(std::stoi(args[1]), std::stoi(args[2]), std::stod(args[3]));
    }
    if (args.size() == 3 && args[0] == "scale") {
        return Scale(std::stoi(args[1]), std::stod(args[2]));
    }
    if (args.size() == 3 && args[0] == "crowd") {
        return Crowd(std::stoi(args[1]), std::stod(args[2]));
    }
    if ((args.size() == 6 || args.size() == 7) && args[0] == "run") {
        // Without the seventh argument users is 0, which Measure turns into one account per
        // client.
        const Result r = Measure(TargetNamed(args[1]), args[2] == "put" ? Mode::Put : Mode::Get, std::stoi(args[3]),
                                 std::stoi(args[4]), std::stod(args[5]), args.size() == 7 ? std::stoi(args[6]) : 0);
        std::printf("%.0f req/s, p50 %.2f ms, p99 %.2f ms, %ld errors\n", r.Rate(), r.p50, r.p99, r.errors);
        return r.errors == 0 && r.requests > 0 ? 0 : 1;
    }
    std::fprintf(stderr, "usage: wordlace-loadgen free-port | wait PORT | record | compare OUR_PORT JSON_SERVER_PORT SECONDS\n"
                         "       wordlace-loadgen versus OUR_PORT NGINX_PORT SECONDS | scale OUR_PORT SECONDS | crowd OUR_PORT SECONDS\n"
                         "       wordlace-loadgen run ours|json-server|nginx put|get PORT CLIENTS SECONDS [USERS]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // A number argument that does not read (std::stoi) ends the run with a message.
    try {
        return Main(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wordlace-loadgen: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "wordlace-loadgen: unexpected error\n");
    }
    return 1;
}
