#include "metagame/title_services.h"

#include <memory>

#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "platform/advertising.h"
#include "platform/logger.h"
#include "platform/share.h"

namespace MetaGame {

using Statics::Systems;

void TitleServices::RequestRewardAd() {
    Platform::Advertising& ads = Platform::Advertising::Current();
    if (!ads.NetworkReachable()) return;
    const std::string unit = Systems::Get(Systems::ID::AD_ID_REWARD_AOS);
    if (VornUtil::ExtensionMethod::IsNullOrEmpty(unit)) return;
    ads.Rewarded().Load(Platform::AdRequest{}, unit);
}

void TitleServices::ShowRewardBasedVideo(std::function<void(bool isRewarded)> callback) {
    Platform::RewardedVideo& video = Platform::Advertising::Current().Rewarded();
    if (!video.IsLoaded()) {
        Debug::Log("ShowRewardBasedVideo: no rewarded video is loaded");
        if (callback) callback(false);
        return;
    }
    auto rewarded = std::make_shared<bool>(false);
    video.onRewarded = [rewarded] { *rewarded = true; };
    video.onClosed = [rewarded, callback] {
        if (callback) callback(*rewarded);
    };
    video.Show();
}

} // namespace MetaGame
