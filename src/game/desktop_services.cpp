/*
 * Creates the desktop's providers, makes each one current with the platform and takes them down
 * again at exit. One static record owns them, while the platform gets plain pointers, so an object
 * must be detached before it is destroyed. Installing runs once until a shutdown, and happens
 * ahead of StartGame, which may still replace the online services; code here therefore asks for
 * the current service when it needs it. Shutdown drains what is queued and closes error reporting
 * last.
 */
#include "game/desktop_services.h"

#include <filesystem>
#include <memory>

#include "app/app_common.h"
#include "app/wordlace.h"
#include "diagnostics/slack_log.h"
#include "game/desktop_store.h"
#include "platform/analytics_journal.h"
#include "platform/desktop_notifications.h"
#include "platform/desktop_share.h"
#include "platform/logger.h"
#include "platform/online_services.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace App {
namespace {

// Sole owner of the providers. An empty pointer means not installed, and analytics doubles as the
// mark that the whole set is in place.
struct Installed {
    std::unique_ptr<Platform::AnalyticsJournal> analytics;
    std::unique_ptr<Platform::DesktopShareSheet> share;
    std::unique_ptr<Platform::DesktopNotifications> notifications;
    std::unique_ptr<Platform::LocalTestOnlineServices> testServices;
};

Installed& State() {
    static Installed installed;
    return installed;
}

// This program, started again by a reminder's timer with the same data folder.
std::vector<std::string> DeliverCommand() {
    // The link names the running executable whatever the working directory or the way it was
    // started. If it cannot be read the command is empty, otherwise it is the program's path,
    // --data-dir, the folder and --deliver-reminders, each as its own argument.
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error || self.empty()) return {};
    std::vector<std::string> command{self};
    const std::string data = Platform::Paths::DataDir();
    command.insert(command.end(), {"--data-dir", data, "--deliver-reminders"});
    return command;
}

void InstallAnalytics() {
    Platform::AnalyticsJournalOptions options;
    Platform::Paths::EnsureDir(Platform::Paths::StateDir());
    options.path = Platform::Paths::StateDir() + "/analytics.jsonl";
    options.uploadUrl = Platform::Settings::GetOr("analytics_url", "");
    // The user's token goes only to our own service's address.
    const bool ownService = !Wordlace::DATABASE_URL().empty() && options.uploadUrl.rfind(Wordlace::DATABASE_URL(), 0) == 0;
    // Runs whenever the journal asks, not at install, so it sees the service StartGame makes
    // current later and the user of that moment. Only ownService is fixed here; when it is false
    // the identity carries the user id without a token.
    options.identity = [ownService] {
        const Platform::OnlineServices& services = Platform::OnlineServices::Current();
        return Platform::AnalyticsIdentity{services.CurrentUserId(),
                                           ownService ? services.IdToken() : std::nullopt};
    };
    State().analytics = std::make_unique<Platform::AnalyticsJournal>(std::move(options));
    Platform::Analytics::SetCurrent(State().analytics.get());
}

void InstallNotifications(bool window) {
    Platform::DesktopNotificationsOptions options;
    // Headless runs show nothing on the desktop unless a bus is named for them.
    options.busAddress = Platform::Settings::GetOr("notification_bus", "");
    // A window run gives true, a headless run with a named bus gives true, and a headless run
    // without one gives false. User timers depend on the window alone.
    options.deliverWhileRunning = window || !options.busAddress.empty();
    options.userTimers = window;
    options.deliverCommand = DeliverCommand();
    State().notifications = std::make_unique<Platform::DesktopNotifications>(std::move(options));
    Platform::Notifications::SetCurrent(State().notifications.get());
}

// Off while the webhook setting is empty; with it, the field's errors and exceptions are reported.
void InstallErrorReports() {
    if (Platform::Settings::GetOr("error_webhook_url", "").empty()) return;
    // The arguments mean no callback, no file log and remote reports on, with the app version
    // passed along for the reporter.
    SlackLog::Init(nullptr, false, true, AppCommon::Version(), {SlackLog::LogType::Error, SlackLog::LogType::Exception});
    Debug::Log("Error reports are posted to the configured webhook");
}

} // namespace

void InstallDesktopServices(const DesktopServicesOptions& options) {
    Installed& state = State();
    // A repeated call does nothing, so providers already handed out are not replaced under their
    // users.
    if (state.analytics) return;
    // Goes first so that the log handler is already in place while the other providers are being
    // set up.
    InstallErrorReports();
    if (options.testServices) {
        state.testServices = std::make_unique<Platform::LocalTestOnlineServices>();
        Platform::OnlineServices::SetCurrent(state.testServices.get());
    }
    InstallAnalytics();
    state.share = std::make_unique<Platform::DesktopShareSheet>();
    Platform::ShareSheet::SetCurrent(state.share.get());
    InstallNotifications(options.window);
    InstallDesktopStore();
}

void ShutDownDesktopServices() {
    ShutDownDesktopStore();
    Installed& state = State();
    if (state.notifications) state.notifications->WaitIdle();
    if (state.analytics) {
        // Detached before the reset, so that an event logged in between cannot reach a destroyed
        // journal.
        Platform::Analytics::SetCurrent(nullptr);
        state.analytics.reset(); // writes the queued lines
    }
    // Last, so that errors logged while the others shut down can still be reported.
    SlackLog::Shutdown();
}

// On this path main has opened the storage but installed none of the providers above, hence a
// static call that needs no instance.
int DeliverDueReminders() { return Platform::DesktopNotifications::DeliverDueFromStore(""); }

} // namespace App
