/*
 * Shows house adverts in the game's overlay and reports back through the callbacks of the advert
 * objects and the provider. A load goes through FetchFor to the creative source, the answer is
 * stored in the advert, and Show hands it to AdOverlay; a banner shows itself as soon as its
 * creative arrives. Provider and adverts hold one Shared by shared_ptr, with the source, the texts
 * and the note that a link took the player away. Each advert also owns an alive flag, which a late
 * fetch answer checks before it touches the advert.
 */
#include "platform/house_advertising.h"

#include "platform/ad_overlay.h"
#include "platform/backend.h"
#include "platform/link_opener.h"
#include "platform/logger.h"
#include "platform/main_thread_queue.h"

namespace Platform {

// What the provider's adverts share: the source, the words, and the way back
// to the provider's notifications. Adverts hold it weakly through `alive`.
struct HouseAdvertising::Shared {
    // Not owned: the source has to live as long as an advert can still load.
    AdCreativeSource* source = nullptr;
    Advertising* owner = nullptr;
    AdTexts texts;
    uint64_t focusListener = 0;
    // Set when a link is followed and cleared at the next gain of focus, so two links followed
    // before one return count as one return.
    bool awayByLink = false;

    AdOverlay* Overlay() {
        // The texts are handed over each time, so words changed through SetTexts reach the overlay
        // with the next advert shown.
        AdOverlay* overlay = AdOverlay::Get();
        if (overlay) overlay->SetTexts(texts);
        return overlay;
    }

    // A tap on a creative: its link, and the app is left for it.
    void Follow(const AdCreative& creative) {
        // Without a link a tap does nothing: no onLeftApp, and no return to report later.
        if (creative.link.empty()) return;
        Debug::Logf("[HouseAds] {} followed to {}", creative.id, creative.link);
        // Raised before the link opens, so a focus change during the opening already finds it set.
        awayByLink = true;
        if (owner->onLeftApp) owner->onLeftApp();
        LinkOpener::Open(creative.link);
    }
};

namespace {

using SharedPtr = std::shared_ptr<HouseAdvertising::Shared>;

// Fetches a creative and hands it to done unless the advert went away first.
template <typename Ad>
void FetchFor(Ad* ad, const std::shared_ptr<bool>& alive, const SharedPtr& shared, AdKind kind,
              const std::string& unit, const AdRequest& request,
              std::function<void(Ad&, std::optional<AdCreative>)> done) {
    // The raw pointer is used only after both checks: the weak_ptr fails once the advert is
    // deleted, and the flag is false once a banner was destroyed but its object still exists.
    shared->source->Fetch(kind, unit, request, shared->texts,
                          [ad, weak = std::weak_ptr<bool>(alive), done = std::move(done)](
                              std::optional<AdCreative> creative) {
                              const auto alive = weak.lock();
                              if (alive && *alive) done(*ad, std::move(creative));
                          });
}

class HouseBanner : public BannerAd {
public:
    HouseBanner(SharedPtr shared, std::string unit, AdPosition position)
        : shared_(std::move(shared)), unit_(std::move(unit)), position_(position) {}
    ~HouseBanner() override { Destroy(); }

    void Load(const AdRequest& request) override {
        FetchFor<HouseBanner>(this, alive_, shared_, AdKind::Banner, unit_, request,
                              [](HouseBanner& self, std::optional<AdCreative> creative) {
                                  // No creative: a banner already on screen stays, and onLoaded is
                                  // not called.
                                  if (!creative) return;
                                  self.creative_ = std::move(*creative);
                                  // Shown first, so an onLoaded handler that calls Hide takes this
                                  // banner down again.
                                  self.Show();
                                  if (self.onLoaded) self.onLoaded();
                              });
    }
    void Hide() override {
        // HideBanner names no banner, so an advert that is not showing must not call it, or it
        // could take down the banner of another.
        if (shown_) {
            if (AdOverlay* overlay = AdOverlay::Get()) overlay->HideBanner();
        }
        shown_ = false;
    }
    void Destroy() override {
        // Nothing sets the flag back to true, so a Load after Destroy has its answer dropped. A
        // banner to be used again needs Hide instead.
        Hide();
        *alive_ = false;
    }

private:
    void Show() {
        AdOverlay* overlay = shared_->Overlay();
        if (!overlay) return;
        shown_ = true;
        overlay->ShowBanner(creative_, position_, [this] {
            shared_->Follow(creative_);
            // Back from the advert's page on the next frame (the desktop keeps
            // the game running behind the browser).
            MainThreadQueue::Post([this, weak = std::weak_ptr<bool>(alive_)] {
                // The flag is checked a frame later, because the banner may be destroyed between
                // the tap and this call.
                const auto alive = weak.lock();
                if (alive && *alive && onClosed) onClosed();
            });
        });
    }

    SharedPtr shared_;
    std::string unit_;
    AdPosition position_;
    AdCreative creative_;
    bool shown_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class HouseInterstitial : public InterstitialAd {
public:
    HouseInterstitial(SharedPtr shared, std::string unit) : shared_(std::move(shared)), unit_(std::move(unit)) {}
    ~HouseInterstitial() override {
        // Destroy alone leaves the flag true, so a destroyed interstitial can load and show again;
        // only deletion cuts off its pending callbacks.
        Destroy();
        *alive_ = false;
    }

    void Load(const AdRequest& request) override {
        FetchFor<HouseInterstitial>(this, alive_, shared_, AdKind::Interstitial, unit_, request,
                                    [](HouseInterstitial& self, std::optional<AdCreative> creative) {
                                        // An empty answer also replaces the stored creative, so a
                                        // failed load turns IsLoaded false even if an earlier
                                        // creative was waiting.
                                        self.creative_ = std::move(creative);
                                    });
    }
    bool IsLoaded() const override { return creative_.has_value(); }
    void Show() override {
        // Without a creative or an overlay nothing is shown and onClosed is not called; a loaded
        // creative then stays for a later Show.
        AdOverlay* overlay = creative_ ? shared_->Overlay() : nullptr;
        if (!overlay) return;
        // Copied out because creative_ is emptied before the overlay opens: one load serves one
        // Show, and IsLoaded is already false while the advert is up.
        const AdCreative creative = *creative_;
        creative_.reset();
        shown_ = true;
        overlay->ShowFull(
            creative,
            [this, weak = std::weak_ptr<bool>(alive_)](bool) {
                const auto alive = weak.lock();
                if (!alive || !*alive) return;
                // Cleared before onClosed, so a handler that shows the next advert does not have
                // its shown_ overwritten afterwards.
                shown_ = false;
                if (onClosed) onClosed();
            },
            [shared = shared_, creative] { shared->Follow(creative); });
    }
    void Destroy() override {
        // Only an advert that is showing closes the overlay, which the other full-screen adverts
        // use too.
        if (shown_) {
            if (AdOverlay* overlay = AdOverlay::Get()) overlay->HideFull();
        }
        shown_ = false;
    }

private:
    SharedPtr shared_;
    std::string unit_;
    std::optional<AdCreative> creative_;
    bool shown_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class HouseRewardedVideo : public RewardedVideo {
public:
    explicit HouseRewardedVideo(SharedPtr shared) : shared_(std::move(shared)) {}
    ~HouseRewardedVideo() override { *alive_ = false; }

    void Load(const AdRequest& request, const std::string& adUnitId) override {
        // Dropped at once, unlike in the interstitial, so IsLoaded stays false until the new
        // answer is in.
        creative_.reset();
        FetchFor<HouseRewardedVideo>(this, alive_, shared_, AdKind::Rewarded, adUnitId, request,
                                     [](HouseRewardedVideo& self, std::optional<AdCreative> creative) {
                                         self.creative_ = std::move(creative);
                                         if (self.creative_) {
                                             if (self.onLoaded) self.onLoaded();
                                         } else if (self.onFailedToLoad) {
                                             self.onFailedToLoad();
                                         }
                                     });
    }
    bool IsLoaded() const override { return creative_.has_value(); }
    void Show() override {
        AdOverlay* overlay = creative_ ? shared_->Overlay() : nullptr;
        if (!overlay) return;
        const AdCreative creative = *creative_;
        creative_.reset();
        overlay->ShowFull(
            creative,
            [this, weak = std::weak_ptr<bool>(alive_)](bool ranOut) {
                const auto alive = weak.lock();
                if (!alive || !*alive) return;
                Debug::Logf("[HouseAds] rewarded advert closed {}", ranOut ? "after its count-down" : "early");
                // The reward comes before onClosed, so a close handler can already tell whether it
                // was earned. Closed early, only onClosed runs.
                if (ranOut && onRewarded) onRewarded();
                if (onClosed) onClosed();
            },
            [shared = shared_, creative] { shared->Follow(creative); });
    }

private:
    SharedPtr shared_;
    std::optional<AdCreative> creative_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

// Shared is built first because the rewarded video takes it in its constructor; this relies on
// shared_ being declared before rewarded_.
HouseAdvertising::HouseAdvertising(AdCreativeSource& source)
    : shared_(std::make_shared<Shared>()), rewarded_(std::make_unique<HouseRewardedVideo>(shared_)) {
    shared_->source = &source;
    shared_->owner = this;
    // Coming back after following a link: the player returned from the advert's page.
    shared_->focusListener = AppFocus::AddListener([shared = shared_.get()](bool hasFocus) {
        // A return counts only after a followed link; gaining focus for another reason is ignored.
        if (!hasFocus || !shared->awayByLink) return;
        shared->awayByLink = false;
        // After every other focus listener has seen this return.
        MainThreadQueue::Post([owner = shared->owner] {
            if (owner->onReturnedToApp) owner->onReturnedToApp();
        });
    });
}

HouseAdvertising::~HouseAdvertising() {
    // The listener holds a plain pointer to Shared, so it has to go before this object lets go of
    // its reference.
    AppFocus::RemoveListener(shared_->focusListener);
    shared_->owner = nullptr;
}

void HouseAdvertising::SetTexts(const AdTexts& texts) { shared_->texts = texts; }

bool HouseAdvertising::CloseOnBack() {
    AdOverlay* overlay = AdOverlay::Get();
    // Only a full-screen advert is closed here; with just a banner up the answer is false.
    if (!overlay || !overlay->fullShown()) return false;
    overlay->Close();
    return true;
}

bool HouseAdvertising::FullScreenShown() const {
    const AdOverlay* overlay = AdOverlay::IfBuilt();
    return overlay && overlay->fullShown();
}

std::optional<Rect> HouseAdvertising::ShownBannerRect() const {
    const AdOverlay* overlay = AdOverlay::IfBuilt();
    return overlay ? overlay->shownBannerRect() : std::nullopt;
}

std::unique_ptr<BannerAd> HouseAdvertising::CreateBanner(const std::string& adUnitId, AdPosition position) {
    return std::make_unique<HouseBanner>(shared_, adUnitId, position);
}

std::unique_ptr<InterstitialAd> HouseAdvertising::CreateInterstitial(const std::string& adUnitId) {
    return std::make_unique<HouseInterstitial>(shared_, adUnitId);
}

} // namespace Platform
