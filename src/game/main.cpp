// Picks the backend (the SDL window, or headless for the automation driver),
// sets up the data directory, the store and the clocks, and starts the app.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "game/app_start.h"
#include "game/desktop_services.h"
#include "metagame/popup_test_scene.h"
#include "platform/activity_log.h"
#include "platform/demo_scene.h"
#include "platform/driver.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_backend.h"
#include "platform/http_client.h"
#include "platform/instance_lock.h"
#include "platform/kv_store.h"
#include "platform/local_clock.h"
#include "platform/logger.h"
#include "platform/paths.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/window_backend.h"
#include "platform/window_placement.h"

namespace {

// The game's start-up, run once the backend is up.
bool StartApp(const App::StartOptions& options) { return App::StartGame(options); }

constexpr const char* kUsage =
    "usage: wordlace [--headless] [--script FILE|-] [--data-dir DIR] [--now ISO] [--scene NAME] [--stage NAME] [--language CODE]\n"
    "               [--size WxH] [--test-services] [--deliver-reminders]\n"
    "\n"
    "  (no options)      open the game's window\n"
    "  --headless        run without a window on stepped clocks (1/60 s a frame)\n"
    "  --script FILE|-   read driver commands from FILE, or - for stdin; one answer line per\n"
    "                    command on stdout (with --headless, or stepping the window)\n"
    "  --data-dir DIR    keep the store, cache and logs in DIR (default: the XDG directories)\n"
    "  --now ISO         start the local wall clock at this time, e.g. 2026-12-22T10:00:00\n"
    "  --scene NAME      show the scene file assets/scenes/NAME.json instead of the game\n"
    "  --stage NAME      (developer) open this stage first, e.g. 5x5_1 (SIZExSIZE_N; default:\n"
    "                    the 5x5 stage at the player's progress)\n"
    "  --language CODE   run in this language (en, ja, ...) instead of the chosen one\n"
    "  --size WxH        (with --headless) draw into a surface of this many pixels, e.g. 1600x1000\n"
    "  --test-services   (tests) online services that answer available with a local test user;\n"
    "                    nothing leaves the machine\n"
    "  --deliver-reminders  show the reminders that are due and exit (what a reminder's timer runs)\n"
    "  --version         show the version\n"
    "  --help            show this help\n";

struct Options {
    bool headless = false;
    std::string script;
    std::string dataDir;
    std::string now;
    std::string scene;
    std::string stage;
    bool testServices = false;
    bool deliverReminders = false;
    std::string language;
    int width = 720, height = 1280;
};

// "1600x1000": a headless surface's size.
bool ParseSize(const std::string& text, int& width, int& height) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x') return false;
    if (w < 180 || h < 180 || w > 8192 || h > 8192) return false;
    width = w;
    height = h;
    return true;
}

// False (with one line on stderr) when the arguments are wrong.
bool ParseOptions(int argc, char** argv, Options& options, bool& help, bool& version) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "wordlace: %s needs a value (see --help)\n", argv[i]);
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--script") {
            if (!value(options.script)) return false;
        } else if (arg == "--data-dir") {
            if (!value(options.dataDir)) return false;
        } else if (arg == "--now") {
            if (!value(options.now)) return false;
        } else if (arg == "--scene") {
            if (!value(options.scene)) return false;
        } else if (arg == "--stage") {
            if (!value(options.stage)) return false;
        } else if (arg == "--test-services") {
            options.testServices = true;
        } else if (arg == "--deliver-reminders") {
            options.deliverReminders = true;
        } else if (arg == "--language") {
            if (!value(options.language)) return false;
        } else if (arg == "--size") {
            std::string size;
            if (!value(size)) return false;
            if (!ParseSize(size, options.width, options.height)) {
                std::fprintf(stderr, "wordlace: --size wants WIDTHxHEIGHT in pixels (180 to 8192), not '%s'\n", size.c_str());
                return false;
            }
        } else {
            std::fprintf(stderr, "wordlace: unknown option '%s' (see --help)\n", argv[i]);
            return false;
        }
    }
    if (options.headless && options.script.empty() && !options.deliverReminders) {
        std::fprintf(stderr, "wordlace: --headless needs --script FILE or --script - (see --help)\n");
        return false;
    }
    return true;
}

// False when another game already plays on this data folder: it was asked to
// bring its window to the front, and this start leaves (one line on stderr).
// Without a backend (no game to play) the folder is not claimed.
bool OpenStorage(const Options& options, Platform::Backend* backend) {
    if (!options.dataDir.empty()) Platform::Paths::SetDataDirOverride(options.dataDir);
    const std::string data = Platform::Paths::DataDir();
    const bool haveData = Platform::Paths::EnsureDir(data);
    if (backend && haveData && Platform::InstanceLock::Acquire(data) == Platform::InstanceLock::Claim::OtherRunning) {
        std::fprintf(stderr, "wordlace: the game is already running on %s; its window was brought to the front\n",
                     data.c_str());
        return false;
    }
    if (backend) Platform::InstanceLock::SetOnShowRequest([backend] { backend->RaiseWindow(); });
    if (Platform::Paths::EnsureDir(Platform::Paths::StateDir())) {
        Platform::Logger::SetLogFile(Platform::Paths::StateDir() + "/wordlace.log");
    }
    // Without a folder the store lives in memory from the start.
    Platform::Prefs::Open(haveData ? Platform::Paths::PrefsFile() : std::string(":memory:"));
    if (!Platform::Prefs::IsPersistent()) {
        Debug::LogErrorf("Storage: the data folder {} cannot be written; this session's progress is not saved", data);
    }
    return true;
}

// False when the game cannot start (logged).
bool StartScene(const Options& options) {
    Platform::RegisterDemoScene();
    RegisterPopupTestScene();
    if (!options.scene.empty()) {
        Platform::ShowSceneFile(options.scene);
        return true;
    }
    App::InstallDesktopServices({!options.headless, options.testServices});
    return StartApp({options.stage, options.language, !options.headless});
}

// The driver's input: the script file, or stdin for "-". False (with one
// line on stderr) when the file cannot be read.
bool OpenScript(const Options& options, std::ifstream& file, std::istream*& in) {
    in = &std::cin;
    if (options.script == "-") return true;
    file.open(options.script);
    if (!file) {
        std::fprintf(stderr, "wordlace: cannot read the script '%s'\n", options.script.c_str());
        return false;
    }
    in = &file;
    return true;
}

int RunHeadless(const Options& options) {
    std::ifstream file;
    std::istream* in = nullptr;
    if (!OpenScript(options, file, in)) return 2;
    std::unique_ptr<Platform::HeadlessBackend> backend = Platform::HeadlessBackend::Create(options.width, options.height);
    Platform::HeadlessAudio audio;
    if (!backend) {
        std::fprintf(stderr, "wordlace: cannot start the headless renderer\n");
        return 1;
    }
    if (!OpenStorage(options, backend.get())) return 0;
    Platform::ActivityLog::Enable(true);
    if (!StartScene(options)) return 2;
    // Scripts start after the app's first frame.
    backend->StepFrame();
    Platform::Driver driver(*backend, std::cout);
    const int status = driver.Run(*in);
    App::ShutDownDesktopServices();
    Platform::Prefs::Flush();
    Platform::InstanceLock::Release();
    return status;
}

// The driver over a window: the script's commands step the window's frames
// (1/60 s each, as headless) and what it draws is on screen.
int RunWindowScript(Platform::Backend& backend, const Options& options) {
    std::ifstream file;
    std::istream* in = nullptr;
    if (!OpenScript(options, file, in)) return 2;
    Platform::ActivityLog::Enable(true);
    backend.StepFrame();
    Platform::Driver driver(backend, std::cout);
    return driver.Run(*in);
}

int RunWindow(const Options& options) {
    std::string error;
    std::unique_ptr<Platform::Backend> backend = Platform::CreateWindowBackend("Wordlace", error);
    if (!backend) {
        std::fprintf(stderr, "wordlace: cannot open a window (%s); run it on a desktop, or use --headless --script FILE\n",
                     error.c_str());
        return 1;
    }
    // Audio only once there is a window: without one, the one line above is all that is said.
    std::unique_ptr<Platform::SdlAudio> audio = Platform::SdlAudio::Create();
    if (!OpenStorage(options, backend.get())) return 0;
    backend->UsePlacementFile(Platform::WindowPlacement::DefaultFile());
    if (!StartScene(options)) return 2;
    const int status = options.script.empty() ? backend->Run() : RunWindowScript(*backend, options);
    App::ShutDownDesktopServices();
    Platform::Prefs::Flush();
    Platform::InstanceLock::Release();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // Before the online services' static: the TLS library's exit clean-up then
    // runs after their worker thread is joined, not under it.
    Platform::InitHttp();
    Options options;
    bool help = false;
    bool version = false;
    if (!ParseOptions(argc, argv, options, help, version)) return 2;
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (version) {
        std::puts("wordlace " WORDLACE_VERSION);
        return 0;
    }
    if (!options.now.empty()) {
        Platform::DateTime now;
        if (!Platform::DateTime::ParseIso(options.now, now)) {
            std::fprintf(stderr, "wordlace: --now wants a date-time like 2026-12-22T10:00:00, not '%s'\n",
                         options.now.c_str());
            return 2;
        }
        Platform::LocalClock::SetNow(now);
    }
    if (options.deliverReminders) {
        OpenStorage(options, nullptr);
        return App::DeliverDueReminders();
    }
    return options.headless ? RunHeadless(options) : RunWindow(options);
}
