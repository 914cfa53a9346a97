// The house adverts on screen: the banner strip at the top or bottom edge and
// one full-screen advert at a time (an interstitial, or a rewarded advert with
// its count-down). Built from scenes/ads above every other screen on first
// use. A tap on a creative follows its link. Main thread only.
//
// A rewarded advert's close pays only once the count-down has run out: the
// close then reports ranOut = true.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ad_creative.h"
#include "platform/component.h"
#include "platform/geometry.h"
#include "platform/node.h"

namespace Platform {

class AdOverlay : public Behaviour {
public:
    using Closed = std::function<void(bool ranOut)>;

    // The overlay, built under the scene's root on first use (none when its
    // scene file cannot be read; logged).
    static AdOverlay* Get();
    // The overlay when it was built, without building it.
    static AdOverlay* IfBuilt();

    void SetTexts(const AdTexts& texts) { texts_ = texts; }
    const AdTexts& texts() const { return texts_; }

    void ShowBanner(const AdCreative& creative, AdPosition position, std::function<void()> onClick);
    void HideBanner();
    bool bannerShown() const;
    // The banner strip in world units while it shows.
    std::optional<Rect> shownBannerRect() const;

    // Replaces a full-screen advert already up (its close is not reported).
    void ShowFull(const AdCreative& creative, Closed onClose, std::function<void()> onClick);
    void HideFull();
    bool fullShown() const;
    // As the close button: a rewarded advert pays only once its count-down ran out.
    void Close();
    // Seconds left of a rewarded advert's count-down (0 once it ran out).
    float secondsLeft() const { return secondsLeft_; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void Bind();
    void ShowCountDown();

    AdTexts texts_;
    Node* banner_ = nullptr;
    Node* full_ = nullptr;
    std::function<void()> bannerClick_;
    std::function<void()> fullClick_;
    Closed fullClosed_;
    bool rewarded_ = false;
    float secondsLeft_ = 0;
};

} // namespace Platform
