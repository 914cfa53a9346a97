#include "app/wordlace.h"

#include <memory>

#include "app/iap_manager.h"
#include "app/wordlace_detail.h"
#include "data/keyed_settings.h"

namespace App {

using Server::Static::GameSystems;
using Statics::Systems;

// --- purchases ---

Platform::Routine Wordlace::Co_InitializeIap() {
    auto waiting = std::make_shared<bool>(true);
    IapManager::Init(
        [this, waiting](bool result) {
            if (result) CheckInApp();
            *waiting = false;
        },
        {GameSystems::Get(GameSystems::ID::INAPP_ID_BUY_COIN_1), GameSystems::Get(GameSystems::ID::INAPP_ID_BUY_COIN_2)},
        {Systems::Get(Systems::ID::INAPP_ID_NO_ADS)});
    // No time limit: without an answer the later steps never run.
    co_await detail::WhileSet(waiting);
}

} // namespace App
