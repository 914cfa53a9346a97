/*
 * Connects the game to things outside it: sharing, support mail, the rating prompts, game services
 * and local notifications. Texts come from the locale table, and links are built here and opened
 * through LinkOpener. The rating flow has two steps: ShowEnjoy sends unhappy players to the
 * support mail and happy ones to ShowRateUs, which opens the store page. Cleared stages are only
 * handed to PendingClears, which holds them until they can be posted.
 */
#include "app/app_common.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/app_common_detail.h"
#include "app/pending_clears.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "platform/link_opener.h"
#include "ui/popup_confirm.h"

#include "platform/local_clock.h"
#include "platform/logger.h"
#include "platform/notifications.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "platform/share.h"

namespace App {

namespace {

// CancelAllLocalNotification covers ids 1 to this number, so a notification registered with an id
// outside that range would not be cancelled.
constexpr int kNotificationIds = 10;

// The home folder as "~", as the player's file manager shows it.
std::string ShortPath(const std::string& path) {
    const char* home = std::getenv("HOME");
    // The slash at the end keeps "/home/me2/a.png" from matching the home "/home/me", while
    // "/home/me/a.png" becomes "~/a.png". An unset or relative HOME gives an empty prefix and
    // leaves the path as it is.
    const std::string prefix = home && home[0] == '/' ? std::string(home) + "/" : std::string();
    return !prefix.empty() && path.rfind(prefix, 0) == 0 ? "~/" + path.substr(prefix.size()) : path;
}

} // namespace

// --- sharing, mail, notifications ---

void AppCommon::InitShareImage() {
    const std::string path = Platform::Paths::DataDir() + "/app_icon_share.png";
    Debug::Log("path " + path);
    std::error_code error;
    // The error_code form does not throw; if the check itself fails, it returns false and the
    // picture is written again.
    if (std::filesystem::exists(path, error)) return;
    // The shipped picture is already a PNG: its bytes are the encoding.
    const auto bytes = Platform::Resources::LoadBytes("texture/app_icon_share");
    if (!bytes) return;
    if (!Platform::Paths::EnsureDir(Platform::Paths::DataDir())) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    // A file that did not open also ends here, since writing to a failed stream leaves it failed.
    if (!out) Debug::LogError("Share picture not written: " + path);
}

void AppCommon::InitSocialSdk() {
    Platform::SocialSdk& sdk = Platform::SocialSdk::Current();
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        return;
    }
    // Init can end without success, so the state is tested again before the app is activated.
    sdk.Init([] {
        if (Platform::SocialSdk::Current().IsInitialized()) Platform::SocialSdk::Current().ActivateApp();
    });
}

bool AppCommon::ShareWithNative(const Platform::RgbImage* picture) {
    using VornUtil::ExtensionMethod;
    const std::string text = ExtensionMethod::Locale("SHARE_SUBJECT") + "\n" + FB_APP_LINK();
    const Platform::ShareResult result = Platform::ShareSheet::Current().Share(text, "com.kakao.talk", picture);
    std::string notice = ExtensionMethod::Locale(result.shared ? "SHARE_SAVED_NOTICE" : "SHARE_FAILED_NOTICE");
    // 6 is the length of "{path}". Only the first mark is replaced, and a text without one is
    // shown unchanged.
    if (const size_t at = notice.find("{path}"); at != std::string::npos) notice.replace(at, 6, ShortPath(result.picturePath));
    if (result.shared && result.picturePath.empty()) return true; // the text alone: nothing to point at
    // Reached after any failure, and after a share that left a picture whose place the player
    // should know.
    ShowAlert(ExtensionMethod::Locale("MAIN_TITLE"), notice, ExtensionMethod::Locale("STAGECLEAR_LEBEL_OK"));
    return result.shared;
}

// --- support mail ---

std::string AppCommon::SupportMailLink(const std::string& to, const std::string& subject, const std::string& body,
                                       const std::optional<std::string>& userId) {
    // The address keeps its "@"; each side of it is escaped.
    const size_t at = to.rfind('@');
    // The last "@" divides the address, so an earlier one is escaped as part of the name. With no
    // "@" at all, the whole text is escaped.
    const std::string address =
        at == std::string::npos ? EscapeURL(to) : EscapeURL(to.substr(0, at)) + "@" + EscapeURL(to.substr(at + 1));
    std::string escapedBody = EscapeURL(body);
    // The user line is escaped too: raw line feeds cannot travel in a link.
    if (userId) {
        // The user line goes in front of the body, with blank lines around it. Without a signed-in
        // user it is left out.
        escapedBody =
            EscapeURL("\n\n\n" + VornUtil::ExtensionMethod::Locale("MAIL_USER_INFO", "{user}", *userId) + "\n\n\n") +
            escapedBody;
    }
    return "mailto:" + address + "?subject=" + EscapeURL(subject) + "&body=" + escapedBody;
}

void AppCommon::SendEmail() {
    using VornUtil::ExtensionMethod;
    Platform::LinkOpener::Open(SupportMailLink(Statics::Systems::Get(Statics::Systems::ID::HELP_TO),
                                               ExtensionMethod::Locale("EMAIL_SUBJECT"),
                                               ExtensionMethod::Locale("EMAIL_BODY"), CurrentUserId()));
}

// --- rating ---

void AppCommon::ShowEnjoy() {
    using VornUtil::ExtensionMethod;
    SendEvent("funnel_rate_popup");
    PopupConfirm* popup = detail::ShowConfirm(ExtensionMethod::Locale("ENJOY_TITLE"), ExtensionMethod::Locale("ENJOY_CONTENTS"),
                                              ExtensionMethod::Locale("ENJOY_NO"), ExtensionMethod::Locale("ENJOY_YES"));
    if (!popup) return;
    // Each button closes the popup before it starts anything else. The handlers hold the bare
    // popup pointer, so they rely on the popup being alive when a button is pressed.
    popup->event_left = [popup] {
        popup->OnClose();
        SendEmail();
    };
    popup->event_right = [this, popup] {
        popup->OnClose();
        SendEvent("funnel_rate_enjoy");
        // The short delay lets this popup go before the next confirm popup opens.
        DelayCall([this] { ShowRateUs(); }, 0.1f);
    };
}

void AppCommon::ShowRateUs() {
    using VornUtil::ExtensionMethod;
    const std::string contents = ExtensionMethod::Locale("RATEUS_CONTENTS");
    PopupConfirm* popup = detail::ShowConfirm(contents, contents, ExtensionMethod::Locale("RATEUS_LATER"),
                                              ExtensionMethod::Locale("RATEUS_RATE"));
    if (!popup) return;
    popup->event_left = [popup] { popup->OnClose(); };
    popup->event_right = [popup] {
        popup->OnClose();
        // Only the rate button sets this flag; "later" just closes the popup and leaves the player
        // open to being asked again.
        SetIsReviewAsk(true);
        Platform::LinkOpener::Open(REVIEW_URL());
        SendEvent("funnel_rate_reveiw");
    };
}

// --- game services ---

bool AppCommon::IsEnabledSocialLogin() {
    // Only the value 1 enables it; the setting is read from the remote configuration on each call,
    // so a fetch can change the answer during a run.
    return VornUtil::ExtensionMethod::IntValue(Statics::RemoteConfig::Get(Statics::RemoteConfig::ID::ENABLE_GOOGLE_PLAY)) == 1;
}

void AppCommon::Social_Login() {
    Debug::Logf("Social_Login: no game-services sign-in on this desktop (enabled: {})", IsEnabledSocialLogin());
}

void AppCommon::Social_ShowAchivementsUI() {
    if (!Platform::GameServices::Current().IsSignedIn()) Social_Login();
}

void AppCommon::Social_ShowLeaderboardUI() {
    if (!Platform::GameServices::Current().IsSignedIn()) Social_Login();
}

// Our boards count stages cleared: the board's id is the stage cleared ("5x5_12")
// and the score its solve time in seconds; a stage counts once per player.
// The clear waits in the store until the service has it (offline, or down).
void AppCommon::Social_PostLeaderboard(const std::string& boardID, long long score) {
    PendingClears::Add(boardID, score);
}

std::string AppCommon::EscapeURL(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: a negative char from UTF-8 text would index outside kHex. Text
    // is escaped byte by byte, so "é" (C3 A9) becomes "%C3%A9".
    for (const unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '*') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            // Not "+", which a mail link would show as a plus sign.
            out += "%20";
        } else {
            out.push_back('%');
            // The high four bits give the first digit and the low four the second: a line feed,
            // 10, becomes "%0A".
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
    // The scheduler takes a delay, not a time of day, so fireTime must be in local time like
    // Now(). A time already past gives a negative delay.
    n.delayMs = fireTime.Ticks() - Platform::LocalClock::Now().Ticks();
    Platform::Notifications::Current().Schedule(n);
}

void AppCommon::CancelAllLocalNotification() {
    Platform::Notifications& notifications = Platform::Notifications::Current();
    for (int id = 1; id <= kNotificationIds; ++id) notifications.Cancel(id);
    // Cancel deals with the ids one by one; notifications already on screen are cleared
    // separately.
    notifications.ClearShown();
}

} // namespace App
