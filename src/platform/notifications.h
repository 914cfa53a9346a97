// Local notifications: scheduled by id with a delay, cancelled by id, and
// the shown ones cleared. A notification with the id of a pending one
// replaces it. Main thread only.
//
// Until the desktop's notification service is wired in, InertNotifications
// is installed: it keeps the pending notifications in memory (so the plan
// can be read back) and never shows one.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Platform {

struct LocalNotification {
    int id = 0;
    std::string title;
    std::string body;
    int64_t delayMs = 0;
    // Opaque black background, sound, vibration and lights, the default
    // sound, no large icon, the "default" channel, no action buttons.
    uint32_t backgroundArgb = 0xff000000;
    bool sound = true;
    bool vibrate = true;
    bool lights = true;
    std::string largeIcon;
    std::string soundName;
    std::string channel = "default";
};

class Notifications {
public:
    virtual ~Notifications() = default;
    virtual void Schedule(const LocalNotification& notification) = 0;
    virtual void Cancel(int id) = 0;
    virtual void ClearShown() = 0;

    static Notifications& Current();
    static void SetCurrent(Notifications* provider);
};

class InertNotifications : public Notifications {
public:
    void Schedule(const LocalNotification& notification) override { pending_[notification.id] = notification; }
    void Cancel(int id) override { pending_.erase(id); }
    void ClearShown() override {}
    const std::map<int, LocalNotification>& pending() const { return pending_; }

private:
    std::map<int, LocalNotification> pending_;
};

} // namespace Platform
