#include "app/wordlace.h"

#include "app/ad_manager.h"
#include "data/keyed_settings.h"

namespace App {

using Statics::Systems;

// --- adverts ---

void Wordlace::ShowAdBanner() {
    if (IsNoADS()) return;
    // The banner belongs to the title: a play started before the start-up
    // reached its adverts keeps its top row free.
    if (IsIngamePlaying()) return;
    AdManager::RequestBanner(Systems::Get(Systems::ID::AD_ID_BANNER_AOS), Platform::AdPosition::Top);
}

Platform::Routine Wordlace::Co_InitializeAds() {
    InitAdManager();
    co_await Platform::NextFrame{};
    ShowAdBanner();
    co_await Platform::NextFrame{};
}

} // namespace App
