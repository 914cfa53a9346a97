/*
 * Sends each request it receives to the service as a new one and copies the answer back. Pass runs
 * on the server's threads while a test calls SetService and KillOnNextPurchase from its own, so
 * the target and the armed kill share one mutex.
 */
#include "e2e/service_relay.h"

#include <signal.h>
#include <strings.h>

#include <chrono>
#include <cstdlib>

namespace E2E {

namespace {

// Headers each side writes for itself, and what httplib adds to a request it received.
bool PassedOn(const std::string& header) {
    // Content-Type is left out here because Pass sets it separately in both directions; copying it
    // as well would send it twice.
    for (const char* own : {"Host", "Content-Length", "Content-Type", "Connection", "Transfer-Encoding", "Keep-Alive",
                            "REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"}) {
        if (strcasecmp(header.c_str(), own) == 0) return false;
    }
    return true;
}

} // namespace

ServiceRelay::ServiceRelay() {
    const auto pass = [this](const httplib::Request& req, httplib::Response& res) { Pass(req, res); };
    server_.Get(".*", pass);
    server_.Post(".*", pass);
    server_.Put(".*", pass);
    server_.Delete(".*", pass);
    server_.Patch(".*", pass);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ServiceRelay::~ServiceRelay() {
    server_.stop();
    thread_.join();
}

void ServiceRelay::SetService(const std::string& url) {
    // "http://HOST:PORT/"
    const size_t hostAt = url.find("//") + 2;
    const size_t colon = url.find(':', hostAt);
    std::lock_guard lock(mutex_);
    serviceHost_ = url.substr(hostAt, colon - hostAt);
    servicePort_ = std::atoi(url.c_str() + colon + 1);
}

void ServiceRelay::KillOnNextPurchase(pid_t service, Kill when) {
    std::lock_guard lock(mutex_);
    victim_ = service;
    kill_ = when;
}

std::string ServiceRelay::Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void ServiceRelay::Pass(const httplib::Request& req, httplib::Response& res) {
    std::string host;
    int port = 0;
    Kill kill = Kill::Never;
    pid_t victim = -1;
    {
        // Held only for the copies, so a slow service does not block other requests or the
        // setters.
        std::lock_guard lock(mutex_);
        host = serviceHost_;
        port = servicePort_;
        if (req.method == "POST" && req.path == "/store/purchases") {
            kill = kill_;
            victim = victim_;
            // Disarmed as it is taken, so a repeated purchase passes normally.
            kill_ = Kill::Never;
        }
    }
    // A pid of 0 or -1 would signal a whole group of processes, hence the check.
    if (kill == Kill::BeforeTheService && victim > 0) ::kill(victim, SIGKILL);
    // The connection ends part way through the answer's body: the game gets no answer.
    const auto noAnswer = [&res] {
        // 64 bytes are announced and the provider fails before writing one, so the client sees a
        // broken read, not an error status.
        res.set_content_provider(64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
    };
    if (kill == Kill::BeforeTheService) return noAnswer();

    httplib::Client client(host, port);
    client.set_connection_timeout(std::chrono::seconds(5));
    client.set_read_timeout(std::chrono::seconds(15));
    httplib::Request out;
    out.method = req.method;
    // The target still has the query string, which path lacks.
    out.path = req.target;
    out.body = req.body;
    for (const auto& [name, value] : req.headers) {
        if (PassedOn(name)) out.headers.emplace(name, value);
    }
    if (req.has_header("Content-Type")) out.headers.emplace("Content-Type", req.get_header_value("Content-Type"));
    const httplib::Result answer = client.send(out);
    if (kill == Kill::AfterTheService && victim > 0) ::kill(victim, SIGKILL);
    // An unreachable or timed-out service looks the same to the game as a killed one.
    if (kill != Kill::Never || !answer) return noAnswer();

    res.status = answer->status;
    for (const auto& [name, value] : answer->headers) {
        if (PassedOn(name)) res.headers.emplace(name, value);
    }
    res.set_content(answer->body, answer->get_header_value("Content-Type"));
}

} // namespace E2E
