// The outside services the title and the clear popups reach: the rewarded
// video, the share sheet and the game services, over the platform's
// providers. The advertising provider installed on the desktop fills no
// advert, so every rewarded request fails and nothing is paid; the share
// sheet and the game services are inert.
#pragma once

#include <functional>

namespace MetaGame {

class TitleServices {
public:
    // Asks for a rewarded video to be loaded (ignored without network).
    static void RequestRewardAd();
    // Shows the loaded rewarded video; callback(true) only when it was
    // watched to its reward. Without a loaded video the callback gets false
    // at once.
    static void ShowRewardBasedVideo(std::function<void(bool isRewarded)> callback);
};

} // namespace MetaGame
