// The HTTP server with the service's own connection handling. The library's
// routing and request parsing stay; what changes is how a connection's bytes
// move: an answer's head and body leave in one send instead of two (one
// packet, one wake-up of the client), a read tries the socket before polling
// it, and the peer's address is looked up once per connection.
#pragma once

#include <httplib.h>

namespace OnlineService {

class Listener : public httplib::Server {
public:
    // The library listens with a backlog of 5, which drops bursts of new
    // connections into a one-second SYN retry; widen it after binding.
    void WidenBacklog();

private:
    bool process_and_close_socket(socket_t sock) override;
};

} // namespace OnlineService
