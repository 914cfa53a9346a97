#include "app/app_common.h"

#include "app/iap_manager.h"
#include "data/keyed_settings.h"

namespace App {

using Statics::Systems;

// --- purchases ---

bool AppCommon::InApp_HasNoAds() { return IapManager::HasProductID(Systems::Get(Systems::ID::INAPP_ID_NO_ADS)); }

void AppCommon::CheckInApp() { SetIsNoADS(InApp_HasNoAds()); }

} // namespace App
