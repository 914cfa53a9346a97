// HTTP requests over libcurl: one blocking call for worker threads, and a
// worker that sends queued requests one after another off the caller's
// thread. Addresses may hold secrets (a webhook's path): nothing here logs
// an address, a header or a body.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/worker_thread.h"

namespace Platform {

struct HttpRequest {
    std::string method = "POST";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    long timeoutSeconds = 15;
    // An answer longer than this is cut off and fails ("too large"); 0: no limit.
    size_t maxBodyBytes = 0;
};

struct HttpResponse {
    long status = 0;        // 0: no answer
    std::string body;
    std::string error;      // the transport's error text; empty when an answer came
    bool tooLarge = false;  // cut off at the request's maxBodyBytes
    long retryAfterSeconds = 0; // the answer's Retry-After in seconds; 0 when it gave none
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

// Text as one query value ("a b&c" -> "a%20b%26c").
std::string UrlEscape(std::string_view text);

// Blocks until the answer (or the timeout); safe on any thread.
HttpResponse SendHttp(const HttpRequest& request);

// Sets up the HTTP and TLS libraries; SendHttp does it on first use. Called
// by the program first thing, so their exit handlers are registered before
// any object that owns a sending thread, and run after it has been joined.
void InitHttp();

class HttpWorker {
public:
    // Runs on the worker thread once the request has ended.
    using Done = std::function<void(const HttpResponse&)>;

    // Destruction sends what is queued, then stops.
    void Send(HttpRequest request, Done done = {});
    // Returns once every request queued so far has ended (tests, exit).
    void WaitIdle() { worker_.WaitIdle(); }

private:
    WorkerThread worker_{"HTTP completion failed"};
};

} // namespace Platform
