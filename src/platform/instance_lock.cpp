#include "platform/instance_lock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include <fmt/format.h>

#include "platform/frame_clock.h"
#include "platform/frame_loop.h"
#include "platform/logger.h"

namespace Platform {
namespace {

constexpr char kShow[] = "show\n";
// The window's loop sleeps while idle and the socket cannot wake it, so the
// owner looks this often: a later start sees the window come up at once.
constexpr double kPollSeconds = 0.1;

struct LockState {
    int listening = -1;
    std::function<void()> onShow;
    std::optional<FrameLoop::HookId> hook;
};

LockState& State() {
    static LockState state;
    return state;
}

// An abstract socket (no file: nothing is left behind by a kill, nothing lands
// in the folder, and a read-only folder serves as well) named for the folder.
socklen_t Address(const std::string& dataDir, sockaddr_un& address) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::weakly_canonical(dataDir, error);
    if (error) folder = dataDir;
    const std::string name = fmt::format("wordlace-{:016x}", std::hash<std::string>{}(folder.string()));
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// True when a game answers on path; it has then been asked to show itself.
bool AskRunningGame(const sockaddr_un& address, socklen_t length) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    if (connected && write(fd, kShow, sizeof kShow - 1) < 0) Debug::LogWarningf("InstanceLock: cannot ask the running game: {}", std::strerror(errno));
    close(fd);
    return connected;
}

} // namespace

InstanceLock::Claim InstanceLock::Acquire(const std::string& dataDir) {
    LockState& s = State();
    Release();
    sockaddr_un address;
    const socklen_t length = Address(dataDir, address);
    if (AskRunningGame(address, length)) return Claim::OtherRunning;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || listen(fd, 4) != 0) {
        Debug::LogWarningf("InstanceLock: cannot listen for later starts on {}: {}; a second start is not kept out",
                           dataDir, std::strerror(errno));
        if (fd >= 0) close(fd);
        return Claim::Unavailable;
    }
    s.listening = fd;
    s.hook = FrameLoop::AddHook(FramePhase::Input, [] { Poll(); });
    return Claim::Owner;
}

void InstanceLock::SetOnShowRequest(std::function<void()> onShow) { State().onShow = std::move(onShow); }

void InstanceLock::Poll() {
    LockState& s = State();
    if (s.listening < 0) return;
    FrameLoop::RequestFrameAtRealTime(Time::realtimeSinceStartup() + kPollSeconds);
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
    if (s.listening >= 0) close(s.listening);
    s.listening = -1;
}

} // namespace Platform
