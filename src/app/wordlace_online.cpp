/*
 * Runs the start-up steps that need the online service and handles the player's data, messages and
 * account transfer. Co_InitializeCloud connects, signs in, fetches the messages into the message
 * store and deletes the expired ones, waiting for each answer before the next request. The other
 * methods answer through callbacks: they check first for a user, the application object or the
 * service, and report the failure through the callback when one is absent. A callback may be
 * empty.
 */
#include "app/wordlace.h"

#include <fmt/format.h>
#include <memory>

#include "app/message_store.h"
#include "app/title_screen.h"
#include "app/wordlace_detail.h"
#include "data/extension_method.h"
#include "data/wl_user.h"
#include "platform/link_opener.h"
#include "platform/local_clock.h"
#include "platform/logger.h"
#include "platform/online_address.h"
#include "platform/settings.h"

namespace App {

// --- online services of the game ---

std::string Wordlace::DATABASE_URL() { return Platform::Settings::GetOr("database_url", ""); }

Platform::Routine Wordlace::Co_InitializeCloud() {
    // One flag serves all the steps. Each completion holds a share of it, so one that arrives
    // after the routine has ended still writes to a live object. Before each later request the
    // flag is set to true again, and it must be before: a completion that ran inside the call
    // would otherwise be overwritten and the wait would not end.
    auto waiting = std::make_shared<bool>(true);
    // Only an available service ends this wait; otherwise the routine stays here.
    Cloud_Init([waiting](bool result) {
        if (result) *waiting = false;
    });
    co_await detail::WhileSet(waiting);

    SendEvent("funnel_init_1-1");
    *waiting = true;
    // The result of the sign-in is not looked at. If it leaves no user, FetchMessageData calls its
    // failure function at once, which also ends the next wait.
    Cloud_LoginAnonymous([waiting](bool) { *waiting = false; });
    co_await detail::WhileSet(waiting);

    SendEvent("funnel_init_1-2");
    *waiting = true;
    FetchMessageData(
        [waiting](const Platform::DataSnapshot& snapshot) {
            // Without a registered store the snapshot is dropped, and the start-up still goes on.
            if (MessageStore* store = messageStore()) store->Parse(snapshot);
            WLUser::SetLastMessageTime(Platform::LocalClock::Now());
            *waiting = false;
        },
        [waiting] {
            // The time is recorded after a failed fetch as well, so it marks the last attempt, not
            // the last success.
            WLUser::SetLastMessageTime(Platform::LocalClock::Now());
            *waiting = false;
        });
    co_await detail::WhileSet(waiting);

    SendEvent("funnel_init_1-3");
    MessageStore* store = messageStore();
    const std::vector<std::string> expired = store ? store->RemoveExpiredMsg() : std::vector<std::string>{};
    for (const std::string& id : expired) {
        *waiting = true;
        // Deletions run one at a time, and a failed one clears the flag too, so it does not hold
        // back the rest.
        DeleteMessageData(id, [waiting](bool) { *waiting = false; });
        co_await detail::WhileSet(waiting);
    }

    SendEvent("funnel_init_1-4");
    if (TitleScreen* title = titleScreen()) title->Refresh();
}

// The callback receives an empty string for a missing user, a missing application object and a
// failed fetch alike. A completed fetch passes on rawJson as it came.
void Wordlace::FetchUserData(const std::function<void(std::optional<std::string>)>& callback) {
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
    // The id becomes the last segment of the path to remove, and a separator inside it would
    // address a different node, so a refused id never reaches the service.
    if (!Platform::IsSafePathSegment(msgID)) {
        Debug::LogErrorf("DeleteMessageData: '{}' is not a message id", msgID);
        if (callback) callback(false);
        return;
    }
    app->Cloud_RemoveDataBase(std::move(callback), DATABASE_URL(), fmt::format("messages/{0}/{1}", *user, msgID));
}

// Removes the message on the service first and pays only when that worked. The callback gets true
// only for a removed message whose type is not 0; a message of type 0 is removed, pays nothing and
// reports false. With 100 in cash and a message worth 50, the player ends at 150.
void Wordlace::AcceptMessageData(const std::string& msgId, const CALLBACK_BOOLEAN& callback) {
    MessageStore* store = messageStore();
    const std::optional<StoredMessage> message = store ? store->Find(msgId) : std::nullopt;
    if (!message) {
        if (callback) callback(false);
        return;
    }
    // The message is captured by value because its store entry is removed before the payment reads
    // it. The store is asked for again inside, since another may be registered by the time the
    // answer comes.
    DeleteMessageData(message->id, [message = *message, callback](bool removed) {
        bool result = false;
        if (removed) {
            // Gone on the service: it must not be offered (or paid) again.
            if (MessageStore* current = messageStore()) current->Remove(message.id);
            if (message.msgType != 0) {
                WLUser::SetCash(WLUser::Cash() + message.cash);
                if (!VornUtil::ExtensionMethod::IsNullOrEmpty(message.url) &&
                    (message.url.find("http") != std::string::npos || message.url.find("email") != std::string::npos)) {
                    Platform::LinkOpener::Open(message.url);
                }
                result = true;
            }
        } else {
            Debug::Logf("AcceptMessageData: message {} was not removed on the service; it pays nothing and stays",
                        message.id);
        }
        if (callback) callback(result);
    });
}

void Wordlace::RequestTransferCode(const std::function<void(bool ok, const std::string& code)>& callback) {
    if (!CurrentUserId() || !IsCloudAvailable()) {
        if (callback) callback(false, "");
        return;
    }
    Platform::OnlineServices::Current().RequestTransferCode(
        [callback](const Platform::TaskResult& task, const std::string& code) {
            const bool ok = LogTaskCompletion(task, "RequestTransferCode");
            // A failure replaces the code with empty text, so a caller cannot pick up a code that
            // came with an error.
            if (callback) callback(ok, ok ? code : std::string());
        });
}

void Wordlace::RedeemTransferCode(const std::string& code, const CALLBACK_BOOLEAN& callback) {
    if (!IsCloudAvailable()) {
        if (callback) callback(false);
        return;
    }
    Platform::OnlineServices::Current().RedeemTransferCode(code, [callback](const Platform::TaskResult& task) {
        const bool ok = LogTaskCompletion(task, "RedeemTransferCode");
        if (ok) {
            // The user is read only after success, when the current id is that of the transferred
            // account.
            if (const auto user = CurrentUserId()) Debug::Log("Signed in as the transferred account " + *user);
        }
        if (callback) callback(ok);
    });
}

} // namespace App
