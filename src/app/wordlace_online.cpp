#include "app/wordlace.h"

#include <fmt/format.h>
#include <memory>

#include "app/title_screen.h"
#include "app/wordlace_detail.h"
#include "data/wl_user.h"
#include "platform/local_clock.h"
#include "platform/logger.h"
#include "platform/settings.h"

namespace App {

// --- online services of the game ---

std::string Wordlace::DATABASE_URL() { return Platform::Settings::GetOr("database_url", ""); }

Platform::Routine Wordlace::Co_InitializeCloud() {
    auto waiting = std::make_shared<bool>(true);
    // Only an available service ends this wait; otherwise the routine stays here.
    Cloud_Init([waiting](bool result) {
        if (result) *waiting = false;
    });
    co_await detail::WhileSet(waiting);

    SendEvent("funnel_init_1-1");
    *waiting = true;
    Cloud_LoginAnonymous([waiting](bool) { *waiting = false; });
    co_await detail::WhileSet(waiting);

    SendEvent("funnel_init_1-2");
    *waiting = true;
    FetchMessageData(
        [waiting](const Platform::DataSnapshot& snapshot) {
            if (parseMessages) parseMessages(snapshot);
            WLUser::SetLastMessageTime(Platform::LocalClock::Now());
            *waiting = false;
        },
        [waiting] {
            WLUser::SetLastMessageTime(Platform::LocalClock::Now());
            *waiting = false;
        });
    co_await detail::WhileSet(waiting);

    SendEvent("funnel_init_1-3");
    const std::vector<std::string> expired = removeExpiredMessages ? removeExpiredMessages() : std::vector<std::string>{};
    for (const std::string& id : expired) {
        *waiting = true;
        DeleteMessageData(id, [waiting](bool) { *waiting = false; });
        co_await detail::WhileSet(waiting);
    }

    SendEvent("funnel_init_1-4");
    if (TitleScreen* title = titleScreen()) title->Refresh();
}

void Wordlace::FetchUserData(std::function<void(std::optional<std::string>)> callback) {
    const auto user = CurrentUserId();
    if (!user) {
        if (callback) callback(std::string());
        return;
    }
    AppCommon* app = AppCommon::instance();
    if (!app) {
        if (callback) callback(std::string());
        return;
    }
    app->Cloud_FetchDataBase(
        [callback](const Platform::DataSnapshot& snapshot) {
            if (callback) callback(snapshot.rawJson);
        },
        [callback] {
            if (callback) callback(std::string());
        },
        DATABASE_URL(), "users/" + *user);
}

void Wordlace::FetchMessageData(std::function<void(const Platform::DataSnapshot&)> onComplete,
                                std::function<void()> onFail) {
    Debug::Log("FetchMessageData");
    const auto user = CurrentUserId();
    AppCommon* app = AppCommon::instance();
    if (!user || !app) {
        if (onFail) onFail();
        return;
    }
    Debug::LogError("messages/" + *user);
    app->Cloud_FetchDataBase(std::move(onComplete), std::move(onFail), DATABASE_URL(), "messages/" + *user);
}

void Wordlace::DeleteMessageData(const std::string& msgID, CALLBACK_BOOLEAN callback) {
    const auto user = CurrentUserId();
    AppCommon* app = AppCommon::instance();
    if (!user || !app) {
        if (callback) callback(false);
        return;
    }
    app->Cloud_RemoveDataBase(std::move(callback), DATABASE_URL(), fmt::format("messages/{0}/{1}", *user, msgID));
}

} // namespace App
