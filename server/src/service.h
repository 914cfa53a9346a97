// The HTTP face of the service: routes, callers, refusals.
//
//   GET    /health                      availability
//   POST   /auth/anonymous              new user: uid, ID token, refresh token
//   POST   /auth/refresh                {"refresh"} -> a new ID token
//   GET|PUT|DELETE /<path>.json         the JSON tree (see access.h)
//   GET    /config   PUT /config        remote configuration (PUT: operator)
//   POST   /push/register  /push/subscribe   GET /push/poll?after=N
//   POST   /push/send                   operator: to a topic or one user
//   POST   /admin/broadcast             operator: one message to every user
//
// Every refusal is {"error": "..."} with its status, and one log line that
// names the route and the reason but never a token or key.
#pragma once

#include "settings.h"
#include "storage.h"
#include "tokens.h"

#include <memory>

namespace OnlineService {

class Service {
public:
    Service(Settings settings, Store& store);
    ~Service();

    // Binds the listening socket; answers the port, or -1.
    int Bind();
    // Serves until Stop().
    void Run();
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace OnlineService
