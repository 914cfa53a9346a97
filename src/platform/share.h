// Device-side reach: the share sheet, the social-network SDK and the
// game-services client (game_services.h). The social SDK is inert on the
// desktop. The share sheet is DesktopShareSheet (desktop_share.h) once the
// game starts; until then InertShareSheet shares nothing and says so.
#pragma once

#include <functional>
#include <string>

#include "platform/game_services.h"

namespace Platform {

struct RgbImage;

// What a share did: shared is true only when everything it promised happened.
struct ShareResult {
    bool shared = false;
    std::string picturePath; // where the picture was saved, when one was
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // Text for the target app (a package id, or empty for any); picture may be none.
    virtual ShareResult Share(const std::string& text, const std::string& targetApp, const RgbImage* picture) = 0;

    static ShareSheet& Current();
    static void SetCurrent(ShareSheet* provider);
};

class InertShareSheet : public ShareSheet {
public:
    ShareResult Share(const std::string& text, const std::string& targetApp, const RgbImage* picture) override;
};

class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Init(std::function<void()> done) = 0;
    virtual void ActivateApp() = 0;

    static SocialSdk& Current();
    static void SetCurrent(SocialSdk* provider);
};

// Never initialised; Init calls back at once (and stays uninitialised).
class InertSocialSdk : public SocialSdk {
public:
    bool IsInitialized() const override { return false; }
    void Init(std::function<void()> done) override {
        if (done) done();
    }
    void ActivateApp() override {}
};

} // namespace Platform
