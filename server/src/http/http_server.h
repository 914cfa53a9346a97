// The HTTP/1.1 server under the router: one epoll set watched by a bounded
// pool of threads. A connection holds a thread only while one of its
// requests is answered, so idle and slow clients cost memory, not threads.
// Of the idle threads only a few (one a CPU) wait on the set; the others
// are parked until no thread is left waiting.
//
// Limits: connections in all and per client address (the excess is told
// 503 and closed), a deadline for a request's head, one for its body, one
// for an idle kept-alive connection and one for a client that stops reading
// its answer; the body limit of RequestParser. Every request the parser
// refuses is answered and its connection closed, so what follows a bad
// request is never read as a request of its own.
#pragma once

#include "http/access_log.h"
#include "http/http_message.h"
#include "http/metrics.h"
#include "http/request_parser.h"

#include <functional>
#include <memory>
#include <string>

namespace OnlineService {

struct ServerOptions {
    std::string address = "127.0.0.1";
    int port = 0;
    int threads = 64;
    int waiters = 0; // threads that wait on the sockets at once, the rest parked; 0: the CPUs we may run on
    std::size_t maxConnections = 10000;
    std::size_t maxConnectionsPerAddress = 256;
    int headTimeoutMs = 10000;
    int bodyTimeoutMs = 30000;
    int idleTimeoutMs = 60000;
    int writeTimeoutMs = 30000;
    ParseLimits limits;
};

// Answers one request; runs on a pool thread and may block.
using RequestHandler = std::function<void(HttpRequest& req, HttpResponse& res)>;

class HttpServer {
public:
    HttpServer(ServerOptions options, RequestHandler handler, Metrics& metrics, AccessLog& accessLog);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds the listening socket; answers the port, or -1.
    int Bind();
    // Serves until Stop(); requests being answered are finished first.
    void Run();
    // Safe from any thread, also before Run().
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace OnlineService
