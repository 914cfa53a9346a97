/*
 * Turns a stage name or the player's progress into a running puzzle and keeps play going from
 * stage to stage. Parse only checks and splits the name; Play looks up the slot's mission, starts
 * the engine and leaves it a callback that schedules Play for the next number. The grid size
 * decides the slot, and the slot in turn selects the mission, the coin word and the bonus state.
 */
#include "game/dev_stage.h"

#include <charconv>

#include <fmt/format.h>

#include "app/app_common.h"
#include "app/wordlace.h"
#include "data/reward_tables.h"
#include "data/server_static.h"
#include "data/wl_user.h"
#include "platform/logger.h"
#include "puzzle/engine.h"
#include "puzzle/ingame_ui_controller.h"

namespace App {
namespace {

// The position in this list is the slot number, so the order must stay as it is: size 5 is slot 0
// and size 11 is slot 4.
constexpr int kSizes[] = {5, 7, 9, 10, 11};
constexpr float kNextStageSeconds = 1.5f;

// The whole text has to be a number: "5a", an empty text and a value too large for int all fail. A
// minus sign is accepted here and ruled out by the range checks in Parse.
bool ReadInt(std::string_view text, int& out) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

} // namespace

int DevStage::SlotOf(int size) {
    for (int i = 0; i < static_cast<int>(std::size(kSizes)); ++i) {
        if (kSizes[i] == size) return i;
    }
    return -1;
}

bool DevStage::Parse(const std::string& name, int& size, int& stage) {
    const size_t x = name.find('x');
    const size_t underscore = name.find('_');
    // In "5x5_1" the x is at 1 and the underscore at 3, which cuts out "5", "5" and "1". Requiring
    // the x first also keeps the length underscore - x - 1 from wrapping around.
    if (x == std::string::npos || underscore == std::string::npos || underscore < x) return false;
    int rows = 0, columns = 0, n = 0;
    if (!ReadInt(std::string_view(name).substr(0, x), rows) ||
        !ReadInt(std::string_view(name).substr(x + 1, underscore - x - 1), columns) ||
        !ReadInt(std::string_view(name).substr(underscore + 1), n)) {
        return false;
    }
    if (rows != columns || SlotOf(rows) < 0 || n < 1 || n > Wordlace::MAX_STAGE) return false;
    // Written only after every check has passed, so a failed parse leaves the caller's values
    // alone.
    size = rows;
    stage = n;
    return true;
}

bool DevStage::Play(int size, int stage) {
    const int slot = SlotOf(size);
    if (slot < 0 || stage < 1) return false;
    // After the last stage the series starts over at 1, which also ends the chain of next stages
    // in a loop.
    if (stage > Wordlace::MAX_STAGE) stage = 1;
    // The 11x11 series shares the 10x10 mission.
    const int missionRow = std::min(slot + 1, 4);
    // Slot 0 reads row 1 and slot 3 row 4; slot 4 would give 5 and is held at 4. Without a row,
    // time and reward are passed as 0.
    const auto mission = Statics::ServerStatic::Get<Server::Static::Mission>(missionRow);
    const std::string fn = fmt::format("text/level/season1_{0}x{0}_{1}", size, stage);
    WLUser::StageName = fmt::format("{0}x{0}_{1}", size, stage);
    InGame::UIController::SetVisible(true);
    const bool started = InGame::Engine::PlayGame(
        fn, size, slot, WLUser::Mission(slot + 1), mission ? mission->time : 0, mission ? mission->reward : 0,
        !WLUser::BonusCoin(slot + 1), [size, stage](bool isMissionComplete) {
            Debug::Logf("Stage clear: {0}x{0}_{1}, mission {2}", size, stage, isMissionComplete ? "met" : "missed");
            // The next stage starts through a delayed call, so Play does not nest inside the
            // engine's own callback. Without an application object the chain simply stops.
            if (AppCommon* app = AppCommon::instance()) {
                app->DelayCall([size, stage] { Play(size, stage + 1); }, kNextStageSeconds);
            }
        });
    if (!started) Debug::LogErrorf("The stage {} could not be started", fn);
    return started;
}

// A last step of 0 opens stage 1; one equal to the maximum goes past it, and Play turns that into
// stage 1.
bool DevStage::PlayAtProgress() { return Play(5, WLUser::LastPlayStep_1() + 1); }

} // namespace App
