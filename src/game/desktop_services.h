// The desktop's providers of the outside services, installed once at
// start-up: the analytics journal (uploads with the setting "analytics_url"),
// sharing to the pictures folder and the clipboard, local notifications
// through the desktop's notification service, and error reports to the
// webhook of the setting "error_webhook_url" (none while it is empty), and
// the store on our online service (game/desktop_store.h).
#pragma once

namespace App {

struct DesktopServicesOptions {
    // The window: reminders also get user timers.
    bool window = false;
    // Online services that answer available with a local test user (tests, the driver).
    bool testServices = false;
};

void InstallDesktopServices(const DesktopServicesOptions& options);
// Writes what is waiting (analytics lines, error reports, timers) before exit.
void ShutDownDesktopServices();
// What a reminder's user timer runs: shows what is due; the exit status.
int DeliverDueReminders();

} // namespace App
