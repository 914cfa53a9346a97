// The advertising service of the game: house adverts (our own game's
// features) from a creative source, shown in the game's own overlay. Banner
// and interstitials load a creative per load; the rewarded video reports
// rewarded only when its count-down ran out before the player closed it.
// Loads answer on a later frame (the source's thread hands them over).
#pragma once

#include <memory>

#include "platform/ad_creative.h"
#include "platform/advertising.h"

namespace Platform {

class HouseAdvertising : public Advertising {
public:
    explicit HouseAdvertising(AdCreativeSource& source);
    ~HouseAdvertising() override;

    std::unique_ptr<BannerAd> CreateBanner(const std::string& adUnitId, AdPosition position) override;
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    RewardedVideo& Rewarded() override { return *rewarded_; }
    bool NetworkReachable() const override { return true; }
    void SetTexts(const AdTexts& texts) override;
    bool CloseOnBack() override;
    bool FullScreenShown() const override;
    std::optional<Rect> ShownBannerRect() const override;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<RewardedVideo> rewarded_;
};

} // namespace Platform
