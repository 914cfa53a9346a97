// A local HTTP listener for tests: records every request it is sent and
// answers with a status the test chooses. Listens on a free loopback port.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace PlatformTest {

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string body;
    httplib::Headers headers;
    // The name is matched without regard to case, as httplib's header map does. A missing header
    // gives an empty string, the same as one sent empty.
    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

class HttpListener {
public:
    HttpListener() {
        // Only POST is recorded, on whatever path; httplib answers other methods itself. The
        // handler runs on the server's threads, so it holds the mutex for everything it shares
        // with the test.
        server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            received_.push_back({req.method, req.path, req.body, req.headers});
            res.status = status_;
            for (const auto& [name, value] : headers_) res.set_header(name, value);
            res.set_content("{}", "application/json");
            changed_.notify_all();
        });
        // Bound before the thread starts, so the port is known by the time Url can be called.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The constructor then waits until the server runs, so a request sent right after it is
        // accepted and a quick destructor has a running server to stop.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HttpListener() {
        // Stopping makes listen_after_bind return; without it the join would never end.
        server_.stop();
        thread_.join();
    }

    std::string Url(const std::string& path = "/hook") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void SetStatus(int status) {
        std::lock_guard lock(mutex_);
        status_ = status;
    }
    // A header for every answer from now on.
    void SetHeader(const std::string& name, const std::string& value) {
        std::lock_guard lock(mutex_);
        // Added to the list, so setting a name twice keeps both entries until ClearHeaders.
        headers_.emplace_back(name, value);
    }
    void ClearHeaders() {
        std::lock_guard lock(mutex_);
        headers_.clear();
    }
    std::vector<ReceivedRequest> Received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // Waits up to timeout for at least count requests; what has arrived.
    std::vector<ReceivedRequest> WaitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        // The wait releases the mutex, which lets the handler record. On a timeout the list is
        // shorter than count, so callers must check its size.
        changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
        return received_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    int status_ = 200;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ReceivedRequest> received_;
    std::thread thread_;
};

} // namespace PlatformTest
