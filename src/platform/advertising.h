// The advertising service: a banner at the top or bottom edge, interstitials
// by unit id, one shared rewarded-video handle, the request options, and
// whether the network is reachable.
//
// Notifications (on*) run on the main thread. The game installs the house
// adverts (house_advertising.h); NoAdvertising, the default, loads nothing: a
// rewarded video reports a failed load and no advert is shown.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/geometry.h"
#include "platform/local_clock.h"

namespace Platform {

enum class AdPosition { Top, Bottom };
enum class AdGender { Unknown, Male, Female };

struct AdRequest {
    std::string testDevice;
    std::string keyword;
    AdGender gender = AdGender::Unknown;
    DateTime birthday;
    bool childDirected = false;
    std::map<std::string, std::string> extras;
};

// The overlay's own words, in the player's language.
struct AdTexts {
    std::string language = "en";  // a creative's text member ("en", "ko", ...)
    std::string close = "Close";
    std::string advert = "AD";
    // "{0}" stands for the seconds left.
    std::string rewardIn = "Reward in {0} s";
    std::string rewardReady = "Reward earned";
};

class BannerAd {
public:
    virtual ~BannerAd() = default;
    virtual void Load(const AdRequest& request) = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    std::function<void()> onLoaded;
    // The player came back from the advert's page.
    std::function<void()> onClosed;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void Load(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
    std::function<void()> onClosed;
};

class RewardedVideo {
public:
    virtual ~RewardedVideo() = default;
    virtual void Load(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    std::function<void()> onRewarded;
    std::function<void()> onClosed;
    std::function<void()> onFailedToLoad;
    std::function<void()> onLoaded;
};

class Advertising {
public:
    virtual ~Advertising() = default;
    // Full-width adaptive banner for the unit at the edge.
    virtual std::unique_ptr<BannerAd> CreateBanner(const std::string& adUnitId, AdPosition position) = 0;
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
    // The one rewarded-video handle, kept by the service.
    virtual RewardedVideo& Rewarded() = 0;
    virtual bool NetworkReachable() const = 0;
    virtual void SetTexts(const AdTexts&) {}
    // The back key while a full-screen advert is up closes it (as its close
    // button does); false when there was none.
    virtual bool CloseOnBack() { return false; }
    // A full-screen advert covers the game: the keys must not reach what lies beneath it.
    virtual bool FullScreenShown() const { return false; }
    // Where the banner strip is drawn (world units) while it shows, so that a
    // screen can keep its buttons out from under it.
    virtual std::optional<Rect> ShownBannerRect() const { return std::nullopt; }

    // The player followed an advert's link (leaves the app), and came back.
    std::function<void()> onLeftApp;
    std::function<void()> onReturnedToApp;

    static Advertising& Current();
    static void SetCurrent(Advertising* provider);
};

class NoAdvertising : public Advertising {
public:
    NoAdvertising();
    ~NoAdvertising() override;
    std::unique_ptr<BannerAd> CreateBanner(const std::string& adUnitId, AdPosition position) override;
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    RewardedVideo& Rewarded() override { return *rewarded_; }
    bool NetworkReachable() const override { return false; }

private:
    std::unique_ptr<RewardedVideo> rewarded_;
};

} // namespace Platform
