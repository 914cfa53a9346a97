#include "metagame/title_services.h"

#include "app/app_common.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "platform/logger.h"
#include "platform/share.h"

namespace MetaGame {

using Statics::Systems;

void TitleServices::RequestRewardAd() {
    if (App::AppCommon* app = App::AppCommon::instance()) app->RequestRewardAd();
}

void TitleServices::ShowRewardBasedVideo(std::function<void(bool isRewarded)> callback) {
    App::AppCommon* app = App::AppCommon::instance();
    if (!app) {
        if (callback) callback(false);
        return;
    }
    // An offer taken again after an advert was shown needs a new one; a
    // request in flight or a loaded video is kept.
    app->RequestRewardAd();
    app->ShowRewardBasedVideo(std::move(callback));
}

} // namespace MetaGame
