/*
 * Keeps planned reminders in Prefs and shows the due ones through the desktop's notification
 * service. Schedule stores a reminder and, where user timers are usable, has systemd run the
 * deliver command at its time; while the game runs, an optional Update hook calls DeliverDue about
 * once a second. The plan is handled on the calling thread, while bus calls and systemd programs,
 * which may block, are posted to one worker. DeliverDueFromStore does a single delivery pass
 * without hook or timers.
 */
#include "platform/desktop_notifications.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include <fmt/format.h>

#include "platform/frame_clock.h"
#include "platform/frame_loop.h"
#include "platform/json.h"
#include "platform/kv_store.h"
#include "platform/logger.h"
#include "platform/worker_thread.h"

extern char** environ;

namespace Platform {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kObject = "/org/freedesktop/Notifications";
constexpr const char* kAppName = "Wordlace";

// One fixed name per id lets a later cancel or reschedule find the timer: id 7 gives
// "wordlace-reminder-7".
std::string UnitName(int id) { return fmt::format("wordlace-reminder-{}", id); }

// Runs a program from an argument vector (never a shell) and waits; its exit status, -1 when it did not start.
int RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // The pointers lead into the strings of args, which must stay unchanged until the spawn; the
    // null after them ends the vector.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    // A program ended by a signal has no exit status and also counts as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The machine's local time, delayMs from now, as systemd's calendar text.
std::string CalendarIn(int64_t delayMs) {
    // Short and overdue delays are raised to one second, so the calendar time is not already past:
    // a delay of -5000 at 10:00:00 gives 10:00:01.
    const auto at = std::chrono::system_clock::now() + std::chrono::milliseconds(std::max<int64_t>(delayMs, 1000));
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// systemd expands "$" and "%" in what a unit starts; such an argument cannot be handed over as it is.
bool PlainForSystemd(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg.find_first_of("$%") != std::string::npos) return false;
    }
    // An empty command is refused too, since a timer would have nothing to start.
    return !args.empty();
}

} // namespace

// The bus connection and the ids of what it showed; used on one thread at a time.
struct DesktopNotifications::Bus {
    std::string address;
    sd_bus* bus = nullptr;
    std::vector<uint32_t> shown;
    bool missingReported = false;

    ~Bus() {
        if (bus) sd_bus_flush_close_unref(bus);
    }

    // Logs the first failure only; later reminders would repeat the same message.
    void ReportMissing(const std::string& why) {
        if (missingReported) return;
        missingReported = true;
        Debug::Log("Notifications: no desktop notification service (" + why + "); reminders are not shown");
    }

    // Opens the connection on first need and keeps it. A failed try leaves bus null, so the next
    // call tries again.
    bool Connect() {
        if (bus) return true;
        int r = 0;
        if (address.empty()) {
            r = sd_bus_open_user(&bus);
        } else {
            r = sd_bus_new(&bus);
            if (r >= 0) r = sd_bus_set_address(bus, address.c_str());
            // Marks the peer as a message bus, so that sd-bus registers with it before other
            // calls; a direct peer needs no such step.
            if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
            if (r >= 0) r = sd_bus_start(bus);
        }
        if (r < 0) {
            // A step after sd_bus_new can fail with the object already made, so it has to be
            // released here.
            if (bus) sd_bus_unref(bus);
            bus = nullptr;
            ReportMissing(std::string("no session bus: ") + std::strerror(-r));
            return false;
        }
        return true;
    }

    void Notify(const std::string& title, const std::string& body) {
        if (!Connect()) return;
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        // The 0u replaces no earlier notification. The two zeros after the body are the element
        // counts of the empty action and hint arrays, and -1 leaves the display time to the
        // service.
        const int r = sd_bus_call_method(bus, kService, kObject, kService, "Notify", &error, &reply, "susssasa{sv}i",
                                         kAppName, 0u, "", title.c_str(), body.c_str(), 0, 0, -1);
        if (r < 0) {
            ReportMissing(error.name ? error.name : std::strerror(-r));
        } else {
            uint32_t id = 0;
            // The service's id is kept because CloseNotification needs it later.
            if (sd_bus_message_read(reply, "u", &id) >= 0) shown.push_back(id);
        }
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
    }

    void CloseShown() {
        // With nothing shown no connection is opened, and if connecting fails the ids stay for a
        // later try.
        if (shown.empty() || !Connect()) return;
        for (const uint32_t id : shown) {
            sd_bus_error error = SD_BUS_ERROR_NULL;
            // The result is ignored: the user may have closed this one already, and the others
            // must still be closed.
            sd_bus_call_method(bus, kService, kObject, kService, "CloseNotification", &error, nullptr, "u", id);
            sd_bus_error_free(&error);
        }
        shown.clear();
    }
};

DesktopNotifications::DesktopNotifications(DesktopNotificationsOptions options)
    : options_(std::move(options)), plan_(LoadPlan()), bus_(std::make_shared<Bus>()),
      worker_(std::make_unique<WorkerThread>("Notification work failed")) {
    bus_->address = options_.busAddress;
    // Timers need the option, a running user manager and a command systemd passes on unchanged;
    // without one of these Schedule only stores the plan.
    timers_ = options_.userTimers && UserSystemdAvailable();
    if (timers_ && !PlainForSystemd(options_.deliverCommand)) {
        Debug::LogWarning("Notifications: this program's path cannot be handed to a user timer; "
                          "reminders show only while the game runs");
        timers_ = false;
    }
    if (options_.deliverWhileRunning) {
        hook_ = FrameLoop::AddHook(FramePhase::Update, [this] {
            // Once a second is plenty for reminders planned days ahead.
            const double now = Time::realtimeSinceStartup();
            // A negative lastCheck_ means no check was made yet, so the first one runs at once.
            if (lastCheck_ >= 0 && now - lastCheck_ < 1) return;
            lastCheck_ = now;
            DeliverDue();
        });
    }
}

DesktopNotifications::~DesktopNotifications() {
    // The hook goes first, as it captures this and its DeliverDue posts to the worker that is
    // ended next.
    if (hook_) FrameLoop::RemoveHook(hook_);
    worker_.reset(); // finishes the queued work
}

bool DesktopNotifications::UserSystemdAvailable() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') return false;
    struct stat info {};
    // The user manager keeps its private socket at this path, so its presence is taken as a sign
    // that the manager runs.
    return ::stat((std::string(runtime) + "/systemd/private").c_str(), &info) == 0;
}

// Missing or damaged text gives an empty plan, while a damaged entry costs only itself. Of two
// entries with the same id the later one wins.
std::map<int, PlannedNotification> DesktopNotifications::LoadPlan() {
    std::map<int, PlannedNotification> plan;
    const std::string text = Prefs::GetString(kPlanKey, "");
    if (text.empty()) return plan;
    const std::optional<OrderedJson> document = ParseJson(text);
    if (!document || !document->is_array()) {
        Debug::LogError("Notifications: the stored plan is damaged; it is dropped");
        return plan;
    }
    for (const OrderedJson& entry : *document) {
        PlannedNotification planned;
        // A missing id falls back to a null value, which is no integer, so the unguarded read of
        // the id below is reached only when it exists.
        if (!entry.is_object() || !entry.value("id", OrderedJson()).is_number_integer() ||
            !DateTime::ParseIso(entry.value("at", std::string()), planned.fireAt)) {
            Debug::LogError("Notifications: a damaged planned notification is dropped");
            continue;
        }
        planned.id = entry["id"].get<int>();
        planned.title = entry.value("title", std::string());
        planned.body = entry.value("body", std::string());
        plan[planned.id] = std::move(planned);
    }
    return plan;
}

void DesktopNotifications::SavePlan() const {
    OrderedJson document = OrderedJson::array();
    for (const auto& [id, planned] : plan_) {
        document.push_back({{"id", id}, {"title", planned.title}, {"body", planned.body}, {"at", planned.fireAt.ToIso()}});
    }
    // Invalid UTF-8 in a title or body is replaced; the default handler would throw and the plan
    // would not be stored.
    Prefs::SetString(kPlanKey, document.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
}

// Turns the delay into a fixed local time, so the plan keeps its meaning across restarts: 90000 ms
// at 10:00:00 is stored as 10:01:30. An id already planned is replaced.
void DesktopNotifications::Schedule(const LocalNotification& notification) {
    PlannedNotification planned{notification.id, notification.title, notification.body,
                                LocalClock::Now().AddMilliseconds(notification.delayMs)};
    plan_[planned.id] = planned;
    SavePlan();
    if (timers_) StartTimer(planned);
}

void DesktopNotifications::Cancel(int id) {
    const bool planned = plan_.erase(id) > 0;
    if (planned) SavePlan();
    // Stops the timer even for an id not in the plan, since one may remain from an earlier run.
    if (timers_) StopTimer(id);
}

void DesktopNotifications::ClearShown() {
    worker_->Post([bus = bus_] { bus->CloseShown(); });
}

// Shows and removes each reminder whose time has come, and saves once at the end if something
// changed. A reminder due exactly now counts as due.
void DesktopNotifications::DeliverDue() {
    const DateTime now = LocalClock::Now();
    bool changed = false;
    for (auto it = plan_.begin(); it != plan_.end();) {
        if (it->second.fireAt > now) {
            ++it;
            continue;
        }
        Show(it->second);
        // Its timer is no longer needed once the reminder is shown here.
        if (timers_) StopTimer(it->first);
        it = plan_.erase(it);
        changed = true;
    }
    if (changed) SavePlan();
}

void DesktopNotifications::WaitIdle() { worker_->WaitIdle(); }

void DesktopNotifications::Show(const PlannedNotification& planned) {
    // Title and body are copied into the job because DeliverDue erases the entry right after this
    // call. The job also shares ownership of the bus.
    worker_->Post([bus = bus_, title = planned.title, body = planned.body] { bus->Notify(title, body); });
}

void DesktopNotifications::StartTimer(const PlannedNotification& planned) {
    // Ticks are milliseconds. Only the remaining time is passed on, and CalendarIn adds it to the
    // machine's clock, which systemd goes by.
    const int64_t delayMs = planned.fireAt.Ticks() - LocalClock::Now().Ticks();
    // With --collect a failed unit is unloaded as well, which frees its name; "--" keeps dashes in
    // the command from being read as systemd-run options.
    std::vector<std::string> args{"systemd-run", "--user", "--quiet", "--collect",
                                  "--unit=" + UnitName(planned.id), "--on-calendar=" + CalendarIn(delayMs),
                                  "--timer-property=AccuracySec=1s", "--"};
    args.insert(args.end(), options_.deliverCommand.begin(), options_.deliverCommand.end());
    const int id = planned.id;
    // Stop and start share one job, so no other job can come between them.
    worker_->Post([args = std::move(args), id] {
        // A timer of the same name would refuse the new one.
        RunProgram({"systemctl", "--user", "stop", UnitName(id) + ".timer"});
        if (RunProgram(args) != 0) Debug::LogWarningf("Notifications: no user timer for reminder {}", id);
    });
}

void DesktopNotifications::StopTimer(int id) {
    // Only the timer is stopped, not a delivery it already started. A failure is ignored, as there
    // may be no such timer.
    worker_->Post([id] { RunProgram({"systemctl", "--user", "stop", UnitName(id) + ".timer"}); });
}

int DesktopNotifications::DeliverDueFromStore(const std::string& busAddress) {
    // Both switches are off: no frame hook is added, and DeliverDue leaves the systemd timers
    // alone.
    DesktopNotifications notifications({busAddress, false, {}, false});
    notifications.DeliverDue();
    // Showing is only queued until here; the wait lets the bus calls finish before the shortened
    // plan is flushed.
    notifications.WaitIdle();
    Prefs::Flush();
    return 0;
}

} // namespace Platform
