// Opens web, store and "mailto:" addresses with the desktop's handler.
//
// Open records every address in the activity log (the driver's `opened`) and
// hands it to the installed provider: InertLinkOpener (tests, headless runs:
// nothing leaves the process) or XdgLinkOpener (the window: xdg-open, started
// with an argument vector, never through a shell). Nothing is reported back:
// a missing handler is the desktop's business. Main thread only.
#pragma once

#include <string>

namespace Platform {

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    virtual void OpenUrl(const std::string& url) = 0;

    // Records url and opens it with the installed provider.
    static void Open(const std::string& url);
    static LinkOpener& Current();
    static void SetCurrent(LinkOpener* provider);
};

class InertLinkOpener : public LinkOpener {
public:
    void OpenUrl(const std::string&) override {}
};

class XdgLinkOpener : public LinkOpener {
public:
    // Only http, https and mailto addresses, without control characters;
    // anything else is refused with one logged error.
    void OpenUrl(const std::string& url) override;
    static bool IsOpenable(const std::string& url);
};

} // namespace Platform
