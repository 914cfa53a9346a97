// Device-side reach: the share sheet, the social-network SDK and the
// game-services client. The social SDK and game services are inert on the
// desktop; the share sheet's provider is InertShareSheet until the clipboard
// share is wired in (it shares nothing and logs one line).
#pragma once

#include <functional>
#include <string>

namespace Platform {

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // Text for the target app (a package id, or empty for any); imagePath may be empty.
    virtual void Share(const std::string& text, const std::string& targetApp, const std::string& imagePath) = 0;

    static ShareSheet& Current();
    static void SetCurrent(ShareSheet* provider);
};

class InertShareSheet : public ShareSheet {
public:
    void Share(const std::string& text, const std::string& targetApp, const std::string& imagePath) override;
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

class GameServices {
public:
    virtual ~GameServices() = default;
    virtual bool IsSignedIn() const = 0;

    static GameServices& Current();
    static void SetCurrent(GameServices* provider);
};

class InertGameServices : public GameServices {
public:
    bool IsSignedIn() const override { return false; }
};

} // namespace Platform
