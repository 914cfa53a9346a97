// Pictures by name over http on a loopback port, for the adverts of the
// service's campaigns: /NAME serves assets/texture/NAME.png, /junk serves a
// page that calls itself a picture, anything else is a 404.
#pragma once

#include <httplib.h>

#include <string>
#include <thread>

#include "e2e/online_service.h"

namespace E2E {

class PictureHost {
public:
    PictureHost();
    ~PictureHost();
    PictureHost(const PictureHost&) = delete;
    PictureHost& operator=(const PictureHost&) = delete;

    std::string Url(const std::string& name) const;
    // wordlace-admin ads add: a campaign whose picture is NAME from here
    // (a rewarded one needs its seconds).
    OnlineService::Result AddCampaign(const OnlineService& service, const std::string& kind, const std::string& title,
                                      const std::string& picture, const std::string& seconds = "") const;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace E2E
