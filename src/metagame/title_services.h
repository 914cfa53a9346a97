// The outside services the title and the clear popups reach: the rewarded
// video (through the application's advert flow), the share sheet and the
// game services; the game services are inert on the desktop.
#pragma once

#include <functional>

namespace MetaGame {

class TitleServices {
public:
    // Asks for a rewarded video to be loaded (ignored without network).
    static void RequestRewardAd();
    // Waits for the requested video and shows it; callback(true) only when
    // it was watched to its reward, false when none came or it was closed early.
    static void ShowRewardBasedVideo(std::function<void(bool isRewarded)> callback);
};

} // namespace MetaGame
