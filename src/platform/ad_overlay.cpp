/*
 * Drives one overlay node that holds both the banner strip and the full-screen advert. Get builds
 * it from its scene and binds the buttons once; each show call then fills in pictures and labels,
 * stores the callbacks and activates its part. For a rewarded advert Update counts the seconds
 * down, and Close turns what is left into the result given to the close callback. Texts are read
 * when an advert is shown or the count-down redrawn, so they need to be set beforehand.
 */
#include "platform/ad_overlay.h"

#include <cmath>
#include <fmt/format.h>

#include "platform/button.h"
#include "platform/frame_clock.h"
#include "platform/image.h"
#include "platform/logger.h"
#include "platform/scene.h"
#include "platform/scene_file.h"
#include "platform/text.h"

namespace Platform {
namespace {

constexpr const char* kScene = "scenes/ads";
constexpr float kBannerHeight = 124;

// Returns a reference to the pointer, so that Get can set it and OnDestroy can clear it.
AdOverlay*& Instance() {
    static AdOverlay* overlay = nullptr;
    return overlay;
}

void SetLabel(Node* root, std::string_view name, const std::string& value) {
    Node* node = root ? root->FindDescendant(name) : nullptr;
    if (Text* text = node ? node->GetComponent<Text>() : nullptr) text->SetText(value);
}

void SetPicture(Node* root, std::string_view name, const AdCreative& creative) {
    Node* node = root ? root->FindDescendant(name) : nullptr;
    Image* image = node ? node->GetComponent<Image>() : nullptr;
    if (!image) return;
    if (creative.sprite) {
        image->SetSprite(creative.sprite);
    } else {
        image->SetSpritePath(creative.picture);
    }
}

void OnClick(Node* root, std::string_view name, std::function<void()> handler) {
    // The root is compared as well, because the banner's button sits on the very node passed as
    // root.
    Node* node = root ? (root->name() == name ? root : root->FindDescendant(name)) : nullptr;
    if (Button* button = node ? node->GetComponent<Button>() : nullptr) button->onClick.AddListener(std::move(handler));
}

} // namespace

// A failed load stores nothing, so the next call tries the scene again.
AdOverlay* AdOverlay::Get() {
    if (AdOverlay* overlay = Instance()) return overlay;
    std::unique_ptr<SceneFile> file = SceneFile::Load(kScene);
    Node* root = file ? file->Instantiate(Scene::Root()) : nullptr;
    if (!root) {
        Debug::LogErrorf("[HouseAds] no advert overlay: {} cannot be read", kScene);
        return nullptr;
    }
    AdOverlay* overlay = root->AddComponent<AdOverlay>();
    overlay->Bind();
    Instance() = overlay;
    return overlay;
}

AdOverlay* AdOverlay::IfBuilt() { return Instance(); }

void AdOverlay::OnDestroy() {
    // Without this the next Get would return a destroyed overlay.
    if (Instance() == this) Instance() = nullptr;
}

void AdOverlay::Bind() {
    banner_ = node()->Find("AdBanner");
    full_ = node()->Find("AdFull");
    // The listener is added once and looks up the stored callback at each tap, so a new advert
    // only replaces the callback and listeners do not pile up.
    OnClick(banner_, "AdBanner", [this] {
        if (bannerClick_) bannerClick_();
    });
    OnClick(full_, "AdPicture", [this] {
        if (fullClick_) fullClick_();
    });
    OnClick(full_, "AdClose", [this] { Close(); });
}

void AdOverlay::ShowBanner(const AdCreative& creative, AdPosition position, std::function<void()> onClick) {
    if (!banner_) return;
    // Later siblings are drawn over earlier ones, so this lifts the overlay above screens added
    // since it was built.
    node()->SetAsLastSibling();
    const bool top = position == AdPosition::Top;
    // Both anchors lie on one edge and span its full width, so a size delta of 0 by 124 means as
    // wide as the parent and 124 high. The pivot on the same edge makes the strip grow inwards: at
    // the top, y is 1 for anchors and pivot alike.
    banner_->SetAnchors({0, top ? 1.0f : 0.0f}, {1, top ? 1.0f : 0.0f});
    banner_->SetPivot({0.5f, top ? 1.0f : 0.0f});
    banner_->SetAnchoredPosition({0, 0});
    banner_->SetSizeDelta({0, kBannerHeight});
    // The strip's edge line faces the screen it sits on.
    if (Node* edge = banner_->FindDescendant("AdBannerEdge")) {
        edge->SetAnchors({0, top ? 0.0f : 1.0f}, {1, top ? 0.0f : 1.0f});
        edge->SetPivot({0.5f, top ? 0.0f : 1.0f});
        edge->SetAnchoredPosition({0, 0});
    }
    SetPicture(banner_, "AdBannerPicture", creative);
    SetLabel(banner_, "AdBannerTitle", creative.title);
    SetLabel(banner_, "AdBannerText", creative.text);
    SetLabel(banner_, "AdBannerMarkLabel", texts_.advert);
    bannerClick_ = std::move(onClick);
    banner_->SetActive(true);
}

void AdOverlay::HideBanner() {
    if (banner_) banner_->SetActive(false);
    bannerClick_ = nullptr;
}

bool AdOverlay::bannerShown() const { return banner_ && banner_->activeSelf(); }

std::optional<Rect> AdOverlay::shownBannerRect() const {
    if (!banner_ || !banner_->activeInHierarchy()) return std::nullopt;
    return banner_->WorldRect();
}

void AdOverlay::ShowFull(const AdCreative& creative, Closed onClose, std::function<void()> onClick) {
    if (!full_) return;
    node()->SetAsLastSibling();
    SetPicture(full_, "AdPicture", creative);
    SetLabel(full_, "AdTitle", creative.title);
    SetLabel(full_, "AdText", creative.text);
    SetLabel(full_, "AdMarkLabel", texts_.advert);
    SetLabel(full_, "AdCloseLabel", texts_.close);
    fullClosed_ = std::move(onClose);
    fullClick_ = std::move(onClick);
    // The kind and the seconds are set before ShowCountDown, which reads both. An interstitial
    // gets 0 seconds and no count-down.
    rewarded_ = creative.kind == AdKind::Rewarded;
    secondsLeft_ = rewarded_ ? static_cast<float>(creative.seconds) : 0;
    if (Node* countDown = full_->FindDescendant("AdCountDown")) countDown->SetActive(rewarded_);
    ShowCountDown();
    full_->SetActive(true);
}

// Drops the close callback without calling it; only Close reports.
void AdOverlay::HideFull() {
    if (full_) full_->SetActive(false);
    fullClosed_ = nullptr;
    fullClick_ = nullptr;
    rewarded_ = false;
    secondsLeft_ = 0;
}

bool AdOverlay::fullShown() const { return full_ && full_->activeSelf(); }

void AdOverlay::Close() {
    // Worked out first, since HideFull resets both values. An interstitial always gives false.
    const bool ranOut = rewarded_ && secondsLeft_ <= 0;
    // The callback is moved out before HideFull clears it, and called last, so it may show another
    // advert at once without that one being hidden again.
    Closed closed = std::move(fullClosed_);
    HideFull();
    if (closed) closed(ranOut);
}

void AdOverlay::ShowCountDown() {
    if (!rewarded_) return;
    if (secondsLeft_ <= 0) {
        SetLabel(full_, "AdCountDownLabel", texts_.rewardReady);
        return;
    }
    // Rounded up: 4.2 seconds left reads 5, and 1 stays until the time has run out.
    const int seconds = static_cast<int>(std::ceil(secondsLeft_));
    std::string label;
    // The wording is set at run time, so a malformed placeholder shows up only here, as an
    // exception; the bare number is shown instead.
    try {
        label = fmt::format(fmt::runtime(texts_.rewardIn), seconds);
    } catch (const fmt::format_error&) {
        label = std::to_string(seconds);
    }
    SetLabel(full_, "AdCountDownLabel", label);
}

void AdOverlay::Update() {
    // Stops at 0, so the reward label is set once, on the frame that reaches it.
    if (!rewarded_ || secondsLeft_ <= 0 || !fullShown()) return;
    // Real time: the advert runs its length whatever the game's time scale.
    secondsLeft_ = std::max(0.0f, secondsLeft_ - Time::unscaledDeltaTime());
    ShowCountDown();
}

} // namespace Platform
