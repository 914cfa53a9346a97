/*
 * Records a link in the activity log, then passes it to the installed provider. The desktop
 * provider checks the address and starts xdg-open as a separate process. Logging comes before the
 * check, so refused addresses are recorded too.
 */
#include "platform/link_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

#include "platform/activity_log.h"
#include "platform/logger.h"
#include "platform/service_slot.h"

extern char** environ;

namespace Platform {

using LinkOpenerSlot = ServiceSlot<LinkOpener, InertLinkOpener>;
LinkOpener& LinkOpener::Current() { return LinkOpenerSlot::Get(); }
void LinkOpener::SetCurrent(LinkOpener* provider) { LinkOpenerSlot::Set(provider); }

void LinkOpener::Open(const std::string& url) {
    ActivityLog::LinkOpened(url);
    Current().OpenUrl(url);
}

bool XdgLinkOpener::IsOpenable(const std::string& url) {
    // The bytes are read as unsigned because UTF-8 bytes from 0x80 up would be negative in a
    // signed char and fail the test below 0x20.
    for (const unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    for (const char* scheme : {"http://", "https://", "mailto:"}) {
        if (url.rfind(scheme, 0) == 0 && url.size() > std::char_traits<char>::length(scheme)) return true;
    }
    return false;
}

void XdgLinkOpener::OpenUrl(const std::string& url) {
    if (!IsOpenable(url)) {
        Debug::LogError("Link not opened: only http, https and mailto addresses are handed to the desktop");
        return;
    }
    // The whole address is one argument, and the null pointer marks the end of the list.
    std::vector<char*> argv{const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) {
        Debug::LogError("Link not opened: xdg-open cannot be started");
        return;
    }
    // Reap it without holding up the frame.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

} // namespace Platform
