// One house advert as the overlay shows it, and the sources that pick one for
// an ad unit: the catalogue shipped with the game, or the game's own server.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/advertising.h"
#include "platform/sprite.h"

namespace Platform {

enum class AdKind { Banner, Interstitial, Rewarded };

// "banner", "interstitial", "rewarded"; nothing for any other text.
std::optional<AdKind> AdKindFromName(std::string_view name);
std::string_view AdKindName(AdKind kind);

struct AdCreative {
    std::string id;
    AdKind kind = AdKind::Banner;
    std::string title;
    std::string text;
    std::string link;
    // A resource path without extension ("texture/ads/..."), unless the
    // picture was downloaded and decoded already (sprite).
    std::string picture;
    // How long a rewarded advert runs before its close pays.
    int seconds = 0;
    std::shared_ptr<const Sprite> sprite;
};

class AdCreativeSource {
public:
    virtual ~AdCreativeSource() = default;
    using Done = std::function<void(std::optional<AdCreative>)>;
    // Picks a creative of the kind for the unit; done runs on the main thread
    // (nothing when none is to be had).
    virtual void Fetch(AdKind kind, const std::string& adUnitId, const AdRequest& request, const AdTexts& texts,
                       Done done) = 0;
};

} // namespace Platform
