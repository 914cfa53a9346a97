// The game as the online end-to-end tests run it: a data dir kept across
// runs, a start with the service's address in the environment, and steps
// until something the service does has reached the game.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/driver_process.h"
#include "platform/json.h"
#include "platform/test_support.h"

namespace E2E {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A data dir kept across several runs of the game.
class GameDir {
public:
    const std::string& path() const { return dir_.path(); }
    std::string Uid() const {
        const auto json = Platform::ParseJson(ReadFile(path() + "/online_account.json"));
        return json && json->is_object() ? Platform::ReadString(*json, "uid") : "";
    }

private:
    PlatformTest::TempDir dir_;
};

// The game started with the service's address (or none) in its environment.
inline std::unique_ptr<DriverProcess> StartGame(const GameDir& dir, const std::string& url,
                                                std::vector<std::string> args = {}) {
    if (url.empty()) {
        unsetenv("WORDLACE_DATABASE_URL");
    } else {
        setenv("WORDLACE_DATABASE_URL", url.c_str(), 1);
    }
    // The last run's log must not be read as this one's.
    std::filesystem::remove(dir.path() + "/driver-stderr.log");
    auto app = std::make_unique<DriverProcess>(std::move(args), dir.path());
    unsetenv("WORDLACE_DATABASE_URL");
    return app;
}

inline std::string Text(DriverProcess& app, const std::string& node) {
    const auto text = Platform::ParseJson(app.Ask("text " + node));
    return text && text->is_string() ? text->get<std::string>() : "<no text>";
}

inline int Pref(DriverProcess& app, const std::string& name, int absent = 0) {
    const std::string value = app.Ask("pref get Wordlace." + name);
    return value == "null" || value.empty() || value[0] == '<' ? absent : std::atoi(value.c_str());
}

// Saves the frame as NAME.png in WORDLACE_SHOTS, when pictures are asked for.
inline void Shot(DriverProcess& app, const std::string& name) {
    const char* dir = std::getenv("WORDLACE_SHOTS");
    if (!dir || !*dir) return;
    EXPECT_EQ(app.Ask("shot " + std::string(dir) + "/" + name + ".png"), "ok");
}

// Steps frames until done() holds or 10 s of real time have passed.
template <typename Done>
bool StepUntil(DriverProcess& app, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        if (app.Ask("frames 3") != "ok") return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

inline bool Logged(DriverProcess& app, const std::string& line) {
    return StepUntil(app, [&] { return app.Log().find(line) != std::string::npos; });
}

inline bool SignedIn(DriverProcess& app) { return Logged(app, "Sign-in completed"); }

} // namespace E2E
