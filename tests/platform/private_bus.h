// A private D-Bus session bus (dbus-run-session) with a small notification
// service on it that records what it is asked to show. For tests of the
// desktop notifications; nothing touches the user's own bus.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/test_support.h"

namespace PlatformTest {

// Holds its own copies of the texts, because the pointers read from a bus message are valid only
// as long as the message.
struct ShownNotification {
    std::string app;
    std::string title;
    std::string body;
};

// Construct it, hand address() to the code under test, call StartService, then look at Shown and
// Closed. The service thread appends to both lists while the test reads them, so each access takes
// mutex_.
class PrivateBus {
public:
    PrivateBus() {
        const std::string file = dir_.File("address");
        pid_ = fork();
        if (pid_ == 0) {
            // Puts the child into a process group of its own, so that the destructor can end the
            // bus, its wrapper and the sleep with one signal.
            setpgid(0, 0);
            // The address is written to a temporary file and then renamed, so the waiting parent
            // never sees a half-written one. The session lasts as long as its command, and the
            // sleep ends it after 600 seconds even if nobody does so earlier.
            const std::string script = "echo \"$DBUS_SESSION_BUS_ADDRESS\" > '" + file + ".tmp' && mv '" + file +
                                       ".tmp' '" + file + "' && exec sleep 600";
            execlp("dbus-run-session", "dbus-run-session", "--", "sh", "-c", script.c_str(), nullptr);
            // Reached only when execlp fails, for example because dbus-run-session is not
            // installed.
            _exit(127);
        }
        // Waits at most 500 * 10 ms = 5 seconds for the address. The newline that echo adds is
        // stripped below.
        for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        address_ = ReadAll(file);
        while (!address_.empty() && address_.back() == '\n') address_.pop_back();
    }
    ~PrivateBus() {
        // The thread uses this object and must be joined first; destroying a std::thread that is
        // still joinable ends the program.
        StopService();
        if (pid_ > 0) {
            // A negative id signals the whole process group made in the constructor. waitpid then
            // collects the direct child, so no zombie remains.
            kill(-pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return address_; }

    // Takes the name org.freedesktop.Notifications and answers on a thread.
    bool StartService() {
        sd_bus* bus = nullptr;
        if (sd_bus_new(&bus) < 0) return false;
        sd_bus_set_address(bus, address_.c_str());
        // Marks the connection as a client of a message bus, so that it greets the bus and gets a
        // unique name, which requesting a name relies on.
        sd_bus_set_bus_client(bus, 1);
        // The object is registered before the name is requested, so whoever sees the name can
        // already call its methods. Passing this makes it the self argument of the handlers.
        if (sd_bus_start(bus) < 0 || sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/Notifications",
                                                              "org.freedesktop.Notifications", kVtable, this) < 0 ||
            sd_bus_request_name(bus, "org.freedesktop.Notifications", 0) < 0) {
            sd_bus_unref(bus);
            return false;
        }
        // From here on only this thread uses the connection, which is not made for use by several
        // threads at once.
        service_ = std::thread([this, bus] {
            while (!stop_) {
                // A positive result means that something was handled and more may be queued, so
                // the queue is emptied before waiting.
                while (sd_bus_process(bus, nullptr) > 0) {}
                // The timeout is in microseconds: after 20 ms at the latest the loop looks at
                // stop_ again, even when no message arrives.
                sd_bus_wait(bus, 20000);
            }
            sd_bus_flush_close_unref(bus);
        });
        return true;
    }

    std::vector<ShownNotification> Shown() {
        std::lock_guard lock(mutex_);
        // Returns a copy made under the lock, so the caller can go through it while the thread
        // keeps adding.
        return shown_;
    }
    std::vector<uint32_t> Closed() {
        std::lock_guard lock(mutex_);
        return closed_;
    }

private:
    void StopService() {
        stop_ = true;
        if (service_.joinable()) service_.join();
    }

    static int OnNotify(sd_bus_message* m, void* self, sd_bus_error*) {
        const char* app = nullptr;
        uint32_t replaces = 0;
        const char* icon = nullptr;
        const char* title = nullptr;
        const char* body = nullptr;
        // Reads only the first five arguments; the actions, hints and timeout that follow in the
        // signature are left unread.
        if (sd_bus_message_read(m, "susss", &app, &replaces, &icon, &title, &body) < 0) return -EINVAL;
        auto* bus = static_cast<PrivateBus*>(self);
        std::lock_guard lock(bus->mutex_);
        bus->shown_.push_back({app, title, body});
        // The new length serves as the id, so the first notification gets 1 and no id is 0. The
        // replaces value is not used: a replacement is recorded as a further entry with a new id.
        return sd_bus_reply_method_return(m, "u", static_cast<uint32_t>(bus->shown_.size()));
    }
    static int OnClose(sd_bus_message* m, void* self, sd_bus_error*) {
        uint32_t id = 0;
        if (sd_bus_message_read(m, "u", &id) < 0) return -EINVAL;
        auto* bus = static_cast<PrivateBus*>(self);
        {
            std::lock_guard lock(bus->mutex_);
            bus->closed_.push_back(id);
        }
        return sd_bus_reply_method_return(m, "");
    }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
    // The signatures must agree with what the handlers read and reply. sd-bus compares a call with
    // them before it reaches a handler.
    static inline const sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", &PrivateBus::OnNotify, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("CloseNotification", "u", "", &PrivateBus::OnClose, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
#pragma GCC diagnostic pop

    // Declared first and so destroyed last, after the destructor's body has ended the processes
    // that use the directory.
    TempDir dir_;
    pid_t pid_ = -1;
    std::string address_;
    // Atomic because the destroying thread sets it while the service thread reads it without the
    // lock.
    std::atomic<bool> stop_{false};
    std::thread service_;
    std::mutex mutex_;
    std::vector<ShownNotification> shown_;
    std::vector<uint32_t> closed_;
};

} // namespace PlatformTest
