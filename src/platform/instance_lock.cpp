#include "platform/instance_lock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include <optional>

#include "platform/frame_loop.h"
#include "platform/logger.h"

namespace Platform {
namespace {

constexpr const char* kSocketName = "wordlace.instance";
constexpr char kShow[] = "show\n";

struct LockState {
    int listening = -1;
    std::string path;
    std::function<void()> onShow;
    std::optional<FrameLoop::HookId> hook;
};

LockState& State() {
    static LockState state;
    return state;
}

bool Address(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// True when a game answers on path; it has then been asked to show itself.
bool AskRunningGame(const sockaddr_un& address) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (connected && write(fd, kShow, sizeof kShow - 1) < 0) Debug::LogWarningf("InstanceLock: cannot ask the running game: {}", std::strerror(errno));
    close(fd);
    return connected;
}

} // namespace

InstanceLock::Claim InstanceLock::Acquire(const std::string& dataDir) {
    LockState& s = State();
    Release();
    const std::string path = dataDir + "/" + kSocketName;
    sockaddr_un address;
    if (!Address(path, address)) {
        Debug::LogWarningf("InstanceLock: the data folder's path is too long for a socket ({}); a second start is not kept out",
                           path);
        return Claim::Unavailable;
    }
    if (AskRunningGame(address)) return Claim::OtherRunning;
    // Nobody answers: a socket file left by a game that was killed.
    unlink(path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
        Debug::LogWarningf("InstanceLock: cannot listen on {}: {}; a second start is not kept out", path, std::strerror(errno));
        if (fd >= 0) close(fd);
        return Claim::Unavailable;
    }
    s.listening = fd;
    s.path = path;
    s.hook = FrameLoop::AddHook(FramePhase::Input, [] { Poll(); });
    return Claim::Owner;
}

void InstanceLock::SetOnShowRequest(std::function<void()> onShow) { State().onShow = std::move(onShow); }

void InstanceLock::Poll() {
    LockState& s = State();
    if (s.listening < 0) return;
    for (;;) {
        const int client = accept4(s.listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;  // none waiting (EAGAIN), or gone
        close(client);
        Debug::Log("InstanceLock: another start of the game on this data folder; showing the window");
        if (s.onShow) s.onShow();
    }
}

void InstanceLock::Release() {
    LockState& s = State();
    if (s.hook) FrameLoop::RemoveHook(*s.hook);
    s.hook.reset();
    if (s.listening >= 0) {
        close(s.listening);
        unlink(s.path.c_str());
    }
    s.listening = -1;
    s.path.clear();
}

} // namespace Platform
