// One game started in the bench's own process on a backend (the headless
// surface or the SDL window), with its store in a temporary directory, and
// everything it set up taken down again at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/app_common.h"
#include "app/wordlace.h"
#include "data/data_reset.h"
#include "data/keyed_settings.h"
#include "data/locale_text.h"
#include "data/reward_tables.h"
#include "data/server_static.h"
#include "game/app_start.h"
#include "platform/backend.h"
#include "platform/frame_clock.h"
#include "platform/kv_store.h"
#include "platform/logger.h"
#include "platform/paths.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "puzzle/engine.h"

namespace Bench {

inline std::string TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wordlace-bench-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

class GameSession {
public:
    using BackendFactory = std::function<std::unique_ptr<Platform::Backend>()>;

    // stage: a stage to open at once ("10x10_1"), or empty for the title;
    // beforeStart runs with the store open, before the game starts.
    GameSession(const std::string& stage, const BackendFactory& makeBackend, bool window = false,
                const std::function<void()>& beforeStart = {})
        : dir_(TempDir()) {
        Platform::Logger::SetStderrEnabled(false);
        Platform::Paths::SetDataDirOverride(dir_);
        Platform::Prefs::Open(dir_ + "/prefs.sqlite");
        Platform::FrameClock::Reset();
        if (beforeStart) beforeStart();
        backend_ = makeBackend();
        ok_ = backend_ && App::StartGame({stage, "", window});
    }
    ~GameSession() {
        Platform::Scene::Clear();
        Platform::Tween::KillAll();
        App::AppCommon::ResetForTests();
        InGame::Engine::Reset();
        App::Wordlace::SetFirstScreen(nullptr);
        Statics::ForgetLoadedData();
        backend_.reset();
        Platform::Prefs::Close();
        Platform::Paths::SetDataDirOverride("");
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    bool ok() const { return ok_; }
    Platform::Backend& backend() { return *backend_; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    std::unique_ptr<Platform::Backend> backend_;
    bool ok_ = false;
};

} // namespace Bench
