// wordlace-server: the game's online service.
#include "log.h"
#include "service.h"
#include "settings.h"
#include "storage.h"

#include <csignal>
#include <cstdio>
#include <string_view>
#include <thread>

#include <systemd/sd-daemon.h>

using namespace OnlineService;

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("wordlace-server %s\n", WORDLACE_VERSION);
        return 0;
    }
    const SettingsLoad load = LoadSettings(std::vector<std::string>(argv + 1, argv + argc), ProcessEnvironment());
    if (load.help) {
        std::printf("Usage: wordlace-server [--settings FILE]\n\n"
                    "Serves the JSON tree, anonymous sign-in, push and remote configuration.\n"
                    "Settings (environment variables override the settings file):\n%s",
                    SettingsHelp().c_str());
        return 0;
    }
    if (!load.settings) {
        std::fprintf(stderr, "wordlace-server: %s\n", load.error.c_str());
        return 2;
    }
    const Settings& settings = *load.settings;
    for (const auto& warning : load.warnings) {
        LogWarning("{}", warning);
    }

    // Stop signals are taken by one thread with sigwait, so that stopping
    // runs outside a signal handler; every other thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Store> store;
    std::unique_ptr<Service> service;
    try {
        if (settings.storage == "postgresql") {
            store = OpenPostgresStore(settings.postgresUrl, settings.postgresConnections);
        } else {
            store = OpenSqliteStore(settings.dataDir, settings.threads,
                                    settings.sqliteSync == "full" ? SqliteSync::Full : SqliteSync::Normal);
        }
        service = std::make_unique<Service>(settings, *store);
    } catch (const std::exception& e) {
        LogError("cannot open {} storage: {}", settings.storage, e.what());
        return 1;
    }
    const int port = service->Bind();
    if (port <= 0) {
        LogError("cannot listen on {}:{}", settings.address, settings.port);
        return 1;
    }
    LogInfo("storage {}{}; operator access {}; store {}", settings.storage,
            settings.storage == "sqlite" ? " in " + settings.dataDir : std::string(),
            settings.operatorKey.empty() ? "off (no operator key set)" : "on",
            settings.receiptKey.empty() ? "off (no receipt key set)" : "on, payments in sandbox mode");

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        LogInfo("stopping on signal {}", signal);
        sd_notify(0, "STOPPING=1");
        service->Stop();
    });
    std::printf("listening on %s:%d\n", settings.address.c_str(), port);
    std::fflush(stdout);
    // Under systemd (Type=notify) the unit counts as started once the socket is bound.
    sd_notify(0, "READY=1");
    service->Run();
    if (stopper.joinable()) {
        // Run() also ends when the socket fails; wake the stopper then.
        // SIGTERM is blocked everywhere and only taken by its sigwait: nothing is terminated.
        pthread_kill(stopper.native_handle(), SIGTERM); // NOLINT(bugprone-bad-signal-to-kill-thread)
        stopper.join();
    }
    LogInfo("stopped");
    return 0;
}
