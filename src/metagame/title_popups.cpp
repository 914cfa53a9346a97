#include "metagame/title_popups.h"

#include <memory>

#include "metagame/popup_reward_alert.h"
#include "metagame/popup_stage_clear.h"
#include "metagame/popup_stage_clear_reward.h"
#include "platform/logger.h"
#include "platform/node.h"
#include "platform/scene_file.h"
#include "ui/popup_manager.h"

namespace MetaGame {

namespace {
// The popups in scenes/popups_clear, each a prefab of that name.
constexpr const char* kClearPopups[] = {"PopupStageClear", "PopupStageClearReward", "PopupRewardAlert"};
} // namespace

void RegisterClearPopupControllers() {
    RegisterPopupController<PopupStageClear>();
    RegisterPopupController<PopupStageClearReward>();
    RegisterPopupController<PopupRewardAlert>();
}

bool BuildClearPopups() {
    if (!PopupManager::singleton) {
        Debug::LogError("The clear popups need the popup manager, and there is none");
        return false;
    }
    const std::unique_ptr<Platform::SceneFile> file = Platform::SceneFile::Load("scenes/popups_clear");
    if (!file) return false;
    bool built = true;
    for (const char* name : kClearPopups) {
        if (!file->InstantiatePrefab(name, *PopupManager::singleton->node(), name)) built = false;
    }
    return built;
}

} // namespace MetaGame
