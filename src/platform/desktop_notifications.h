// Local notifications on the desktop. The plan (id, title, body, local fire
// time) is kept in the key-value store, so it outlives the run; while the
// game runs, due ones are shown through the desktop's notification service
// (org.freedesktop.Notifications on the session bus). Where a per-user
// systemd runs, each planned notification also gets a transient user timer
// (wordlace-reminder-<id>) that starts this program with
// --deliver-reminders, which shows what is due while the game is closed.
// Cancel stops the timer again. Without a notification service there is one
// log line and nothing else.
//
// D-Bus and systemd are reached from a worker thread; the plan and the store
// are touched on the main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/local_clock.h"
#include "platform/notifications.h"

namespace Platform {

class WorkerThread;

struct PlannedNotification {
    int id = 0;
    std::string title;
    std::string body;
    DateTime fireAt; // local time of the game's clock
};

struct DesktopNotificationsOptions {
    std::string busAddress;            // empty: the user's session bus
    bool userTimers = true;            // plan user timers where a per-user systemd runs
    std::vector<std::string> deliverCommand; // what a timer starts (the program and its options)
    bool deliverWhileRunning = true;   // a frame hook shows due notifications
};

class DesktopNotifications : public Notifications {
public:
    static constexpr const char* kPlanKey = "Notifications.planned";

    explicit DesktopNotifications(DesktopNotificationsOptions options);
    ~DesktopNotifications() override;

    void Schedule(const LocalNotification& notification) override;
    void Cancel(int id) override;
    void ClearShown() override;

    // Shows the planned notifications whose time has come and drops them from the plan.
    void DeliverDue();
    // Returns once the bus and timer work queued so far is done (tests, exit).
    void WaitIdle();

    const std::map<int, PlannedNotification>& plan() const { return plan_; }
    static std::map<int, PlannedNotification> LoadPlan();

    // The timers' entry: shows what is due in the open store; the exit status.
    static int DeliverDueFromStore(const std::string& busAddress);

    // Whether a per-user systemd manager answers here.
    static bool UserSystemdAvailable();

private:
    void SavePlan() const;
    void StartTimer(const PlannedNotification& planned);
    void StopTimer(int id);
    void Show(const PlannedNotification& planned);

    struct Bus;
    DesktopNotificationsOptions options_;
    std::map<int, PlannedNotification> plan_;
    std::shared_ptr<Bus> bus_;
    bool timers_ = false;
    uint64_t hook_ = 0;
    double lastCheck_ = -1;
    std::unique_ptr<WorkerThread> worker_;
};

} // namespace Platform
