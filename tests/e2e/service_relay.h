// The network between the game and the service: a loopback relay that passes
// every request on and brings the answer back, except that the next purchase
// (POST /store/purchases) can be made to end with the service killed (-9) and
// no answer for the game: killed before the purchase reached it, or after it
// had taken the purchase and answered.
#pragma once

#include <sys/types.h>

#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>

namespace E2E {

class ServiceRelay {
public:
    enum class Kill { Never, BeforeTheService, AfterTheService };

    ServiceRelay();
    ~ServiceRelay();
    ServiceRelay(const ServiceRelay&) = delete;
    ServiceRelay& operator=(const ServiceRelay&) = delete;

    // Where requests go: the service's "http://127.0.0.1:PORT/".
    void SetService(const std::string& url);
    // The next purchase kills this process when `when` says, and gets no answer.
    void KillOnNextPurchase(pid_t service, Kill when);
    // The address the game is given.
    std::string Url() const;

private:
    void Pass(const httplib::Request& req, httplib::Response& res);

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::string serviceHost_;
    int servicePort_ = 0;
    pid_t victim_ = -1;
    Kill kill_ = Kill::Never;
};

} // namespace E2E
