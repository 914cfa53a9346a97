#include "data/data_reset.h"

#include "data/keyed_settings.h"
#include "data/locale_text.h"
#include "data/reward_tables.h"
#include "data/server_static.h"
#include "data/wl_user.h"

namespace Statics {

void ForgetLoadedData() {
    ServerStatic::Clear();
    // The key indexes are filled lazily from the rows, so they go with them.
    Systems::key_by_id.clear();
    RemoteConfig::key_by_id.clear();
    Server::Static::GameSystems::key_by_id.clear();
    Locale::key_by_id.clear();
    Server::Static::MessageReward::ForgetRewardSet();
    WLUser::hudRefresh = nullptr;
}

} // namespace Statics
