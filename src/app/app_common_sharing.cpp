#include "app/app_common.h"

#include <filesystem>
#include <fstream>

#include "platform/local_clock.h"
#include "platform/logger.h"
#include "platform/notifications.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "platform/share.h"

namespace App {

namespace {

constexpr int kNotificationIds = 10;

} // namespace

// --- sharing, mail, notifications ---

void AppCommon::InitShareImage() {
    const std::string path = Platform::Paths::DataDir() + "/app_icon_share.png";
    Debug::Log("path " + path);
    std::error_code error;
    if (std::filesystem::exists(path, error)) return;
    // The shipped picture is already a PNG: its bytes are the encoding.
    const auto bytes = Platform::Resources::LoadBytes("texture/app_icon_share");
    if (!bytes) return;
    if (!Platform::Paths::EnsureDir(Platform::Paths::DataDir())) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    if (!out) Debug::LogError("Share picture not written: " + path);
}

void AppCommon::InitSocialSdk() {
    Platform::SocialSdk& sdk = Platform::SocialSdk::Current();
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        return;
    }
    sdk.Init([] {
        if (Platform::SocialSdk::Current().IsInitialized()) Platform::SocialSdk::Current().ActivateApp();
    });
}

std::string AppCommon::EscapeURL(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '*') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out += "%20";
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

void AppCommon::RegistLocalNotification(int id, const std::string& title, const std::string& body,
                                        const Platform::DateTime& fireTime) {
    Debug::LogWarning("RegistLocalNotification - " + title + " : " + body + " at " + fireTime.ToIso());
    Platform::LocalNotification n;
    n.id = id;
    n.title = title;
    n.body = body;
    n.delayMs = fireTime.Ticks() - Platform::LocalClock::Now().Ticks();
    Platform::Notifications::Current().Schedule(n);
}

void AppCommon::CancelAllLocalNotification() {
    Platform::Notifications& notifications = Platform::Notifications::Current();
    for (int id = 1; id <= kNotificationIds; ++id) notifications.Cancel(id);
    notifications.ClearShown();
}

} // namespace App
