#include "platform/advertising.h"

#include "platform/main_thread_queue.h"
#include "platform/service_slot.h"

namespace Platform {

using AdvertisingSlot = ServiceSlot<Advertising, NoAdvertising>;
Advertising& Advertising::Current() { return AdvertisingSlot::Get(); }
void Advertising::SetCurrent(Advertising* provider) { AdvertisingSlot::Set(provider); }

namespace {

class NoBanner : public BannerAd {
public:
    void Load(const AdRequest&) override {}
    void Hide() override {}
    void Destroy() override {}
};

class NoInterstitial : public InterstitialAd {
public:
    void Load(const AdRequest&) override {}
    bool IsLoaded() const override { return false; }
    void Show() override {}
    void Destroy() override {}
};

// Every load fails, on the next frame, as a network without fill would.
class NoRewardedVideo : public RewardedVideo {
public:
    void Load(const AdRequest&, const std::string&) override {
        // The queued call may outlive this object. It holds its own share of the flag and tests it
        // before touching any member; the destructor sets the flag to false.
        MainThreadQueue::Post([this, alive = alive_] {
            if (*alive && onFailedToLoad) onFailedToLoad();
        });
    }
    bool IsLoaded() const override { return false; }
    void Show() override {}
    ~NoRewardedVideo() override { *alive_ = false; }

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

// Created once here, so each call to Rewarded returns the same handle and callbacks set on it
// stay.
NoAdvertising::NoAdvertising() : rewarded_(std::make_unique<NoRewardedVideo>()) {}
NoAdvertising::~NoAdvertising() = default;

std::unique_ptr<BannerAd> NoAdvertising::CreateBanner(const std::string&, AdPosition) {
    return std::make_unique<NoBanner>();
}

std::unique_ptr<InterstitialAd> NoAdvertising::CreateInterstitial(const std::string&) {
    return std::make_unique<NoInterstitial>();
}

} // namespace Platform
