// A real wordlace-server for the online end-to-end tests: started on a free
// loopback port with its own data dir and operator key, and its operator's
// tool wordlace-admin pointed at it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace E2E {

class OnlineService {
public:
    // Extra settings for the server, as environment variables.
    explicit OnlineService(std::vector<std::pair<std::string, std::string>> env = {});
    ~OnlineService();
    OnlineService(const OnlineService&) = delete;
    OnlineService& operator=(const OnlineService&) = delete;

    // Starts (again, on the same data: the port may change); false when it
    // did not report "listening on" within 15 s.
    bool Start();
    void Stop();
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The address the game is given: "http://127.0.0.1:PORT/".
    std::string Url() const;

    struct Result {
        int status = -1;
        std::string out;
    };
    // wordlace-admin ARGS against this server (its stdout, and stderr after it).
    Result Admin(const std::vector<std::string>& args) const;

    // An operator request straight to the service (status 0: no answer).
    Result Operator(const std::string& method, const std::string& path, const std::string& body = "") const;

private:
    std::vector<std::pair<std::string, std::string>> env_;
    std::string dataDir_;
    std::string key_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace E2E
