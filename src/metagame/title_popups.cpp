/*
 * Registers the controllers of the title's popups and builds the popups themselves, in five groups
 * with one scene file each. Every group has a register function, to be called first, and a build
 * function that creates its prefabs under the popup manager's node. A new popup therefore needs
 * both its name in a table here and its class in the matching register function.
 */
#include "metagame/title_popups.h"

#include <memory>

#include "metagame/popup_account.h"
#include "metagame/popup_advertisement.h"
#include "metagame/popup_buy_item.h"
#include "metagame/popup_cash_shop.h"
#include "metagame/popup_ingame_viewer.h"
#include "metagame/popup_language.h"
#include "metagame/popup_leaderboard.h"
#include "metagame/popup_message_box.h"
#include "metagame/popup_no_ads.h"
#include "metagame/popup_option.h"
#include "metagame/popup_reward_alert.h"
#include "metagame/popup_shortcuts.h"
#include "metagame/popup_statistics.h"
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
// These names must match the prefabs in scenes/popups_online, and each has its class in
// RegisterOnlinePopupControllers.
constexpr const char* kOnlinePopups[] = {"PopupMessageBox", "PopupAccount", "PopupStatistics", "PopupLeaderboard"};
constexpr const char* kKeyPopups[] = {"PopupShortcuts"};
constexpr const char* kShopPopups[] = {"PopupCashShop", "PopupBuyItem", "PopupNoAds", "PopupAdvertisement"};
constexpr const char* kOptionPopups[] = {"PopupOption", "PopupLanguage", "PopupIngameViewer"};

// Each named prefab of the scene file, under the popup manager.
template <size_t N>
bool BuildPopups(const char* scene, const char* const (&names)[N]) {
    // The manager's node becomes the parent of every popup, so the manager must exist before a
    // build function is called. Without it the scene file is not even loaded.
    if (!PopupManager::singleton) {
        Debug::LogErrorf("The popups of {} need the popup manager, and there is none", scene);
        return false;
    }
    const std::unique_ptr<Platform::SceneFile> file = Platform::SceneFile::Load(scene);
    if (!file) return false;
    bool built = true;
    // One failure does not stop the rest: if the second of three prefabs cannot be created, the
    // first and third are still built and the result is false. The array's size comes from the
    // table, so a new name needs no count changed.
    for (const char* name : names) {
        if (!file->InstantiatePrefab(name, *PopupManager::singleton->node(), name)) built = false;
    }
    return built;
}
} // namespace

// Each class's kClassName is also its prefab's name in kClearPopups; renaming one means renaming
// the other.
void RegisterClearPopupControllers() {
    RegisterPopupController<PopupStageClear>();
    RegisterPopupController<PopupStageClearReward>();
    RegisterPopupController<PopupRewardAlert>();
}

// False means that the manager, the file or at least one prefab was missing. Popups already built
// are left in place.
bool BuildClearPopups() { return BuildPopups("scenes/popups_clear", kClearPopups); }

void RegisterOnlinePopupControllers() {
    RegisterPopupController<PopupMessageBox>();
    RegisterPopupController<PopupAccount>();
    RegisterPopupController<PopupStatistics>();
    RegisterPopupController<PopupLeaderboard>();
}

bool BuildOnlinePopups() { return BuildPopups("scenes/popups_online", kOnlinePopups); }

void RegisterKeyPopupControllers() { RegisterPopupController<PopupShortcuts>(); }

bool BuildKeyPopups() { return BuildPopups("scenes/popups_keys", kKeyPopups); }

// The same four kinds as in kShopPopups. PopupStageClear opens PopupCashShop from this group by
// its name when the coins do not cover the price.
void RegisterShopPopupControllers() {
    RegisterPopupController<PopupCashShop>();
    RegisterPopupController<PopupBuyItem>();
    RegisterPopupController<PopupNoAds>();
    RegisterPopupController<PopupAdvertisement>();
}

bool BuildShopPopups() { return BuildPopups("scenes/popups_shop", kShopPopups); }

// Covers the three names of kOptionPopups and belongs before BuildOptionPopups.
void RegisterOptionPopupControllers() {
    RegisterPopupController<PopupOption>();
    RegisterPopupController<PopupLanguage>();
    RegisterPopupController<PopupIngameViewer>();
}

bool BuildOptionPopups() { return BuildPopups("scenes/popups_option", kOptionPopups); }

} // namespace MetaGame
