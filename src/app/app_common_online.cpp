/*
 * Wraps the online services: start-up check, anonymous sign-in, the database, push messages and
 * remote configuration. Calls return at once and report later through callbacks, which may be
 * empty and are tested before use. Most task results pass through LogTaskCompletion, which logs
 * them and reduces them to a bool. Sign-in also flushes the clears that waited for the service,
 * and database writes need a signed-in user because the user id forms the path.
 */
#include "app/app_common.h"

#include <map>
#include <utility>

#include "app/pending_clears.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "platform/analytics.h"
#include "platform/logger.h"
#include "platform/online_services.h"

namespace App {

// --- online services ---

std::optional<std::string> AppCommon::CurrentUserId() { return Platform::OnlineServices::Current().CurrentUserId(); }

void AppCommon::Cloud_Init(CALLBACK_BOOLEAN callback) {
    Debug::Log("Cloud_Init: checking the online services");
    Platform::OnlineServices::Current().CheckAndFixDependencies([callback = std::move(callback)](
                                                                    Platform::DependencyStatus status) {
        // The status is stored before the callback runs, so a callback that reads dependencyStatus
        // sees the new value.
        dependencyStatus = status;
        const bool available = status == Platform::DependencyStatus::Available;
        if (!available) {
            Debug::LogErrorf("Could not resolve all online service dependencies: {}",
                             Platform::DependencyStatusName(status));
        }
        if (callback) callback(available);
    });
}

// Returns true only for a task that was neither cancelled nor faulted. Cancellation is tested
// first, so a task with both marks is logged as cancelled and its errors are not listed.
bool AppCommon::LogTaskCompletion(const Platform::TaskResult& task, const std::string& operation) {
    if (task.cancelled) {
        Debug::Log(operation + " canceled.");
        return false;
    }
    if (task.faulted) {
        Debug::Log(operation + " encounted an error.");
        for (const Platform::TaskError& error : task.errors) {
            // Errors from sign-in carry a name, which goes in front of the message; others are
            // logged with the message alone.
            if (error.authErrorName) {
                Debug::Log(fmt::format("AuthError.{0}: ", *error.authErrorName) + error.message);
            } else {
                Debug::Log(error.message);
            }
        }
        return false;
    }
    Debug::Log(operation + " completed");
    return true;
}

void AppCommon::Cloud_LoginAnonymous(CALLBACK_BOOLEAN callback) {
    Platform::OnlineServices& services = Platform::OnlineServices::Current();
    if (const auto user = services.CurrentUserId()) Debug::Log("auth.CurrentUser " + *user);
    // The listeners are set before the sign-in starts, so that they are in place for the changes
    // it causes. Analytics collection is switched on from the first of them, not by this call
    // itself.
    services.SetAuthListeners(
        [] {
            Platform::Analytics::Current().SetCollectionEnabled(true);
            Platform::Analytics::Current().SetUserProperty(Platform::Analytics::kUserPropertySignUpMethod, "Anonymous");
        },
        [](const std::string& token) { Debug::Log("IdTokenChanged " + token); });
    services.SignInAnonymously([callback = std::move(callback)](const Platform::TaskResult& task) {
        const bool ok = LogTaskCompletion(task, "Sign-in");
        // Clears made while there was no service go to the boards now.
        if (ok) PendingClears::Flush();
        if (callback) callback(ok);
    });
}

void AppCommon::Cloud_SyncDataBase(CALLBACK_BOOLEAN callback, const std::string& url, const std::string& json) {
    Platform::OnlineServices& services = Platform::OnlineServices::Current();
    // Without a user there is no "users/<id>" path to write to, so the call fails at once and
    // leaves the database address as it was.
    const auto user = services.CurrentUserId();
    if (!user) {
        if (callback) callback(false);
        return;
    }
    // The address belongs to the shared service object, so each database call sets its own before
    // using a path; otherwise it would work on whichever database the previous call chose.
    services.SetDatabaseUrl(url);
    services.SetRawJson("users/" + *user, json, [callback = std::move(callback)](const Platform::TaskResult& task) {
        const bool ok = LogTaskCompletion(task, "Cloud_SyncDataBase");
        if (callback) callback(ok);
    });
}

void AppCommon::Cloud_FetchDataBase(std::function<void(const Platform::DataSnapshot&)> onComplete,
                                    CALLBACK_VOID onFail, const std::string& url, const std::string& path) {
    Platform::OnlineServices& services = Platform::OnlineServices::Current();
    services.SetDatabaseUrl(url);
    services.GetValue(path, [onComplete = std::move(onComplete), onFail = std::move(onFail)](
                                const Platform::TaskResult& task, const Platform::DataSnapshot& shot) {
        // A failed fetch is not logged here, unlike a failed write or removal: onFail is the only
        // sign of it. Exactly one of the two callbacks is chosen for a result.
        if (!task.completed()) {
            if (onFail) onFail();
            return;
        }
        if (onComplete) onComplete(shot);
    });
}

void AppCommon::Cloud_RemoveDataBase(CALLBACK_BOOLEAN callback, const std::string& url, const std::string& path) {
    Platform::OnlineServices& services = Platform::OnlineServices::Current();
    services.SetDatabaseUrl(url);
    services.RemoveValue(path, [callback = std::move(callback)](const Platform::TaskResult& task) {
        const bool ok = LogTaskCompletion(task, "Cloud_RemoveDataBase");
        if (callback) callback(ok);
    });
}

void AppCommon::Cloud_RegistMessage(const CALLBACK_BOOLEAN& /*callback*/) {
    Platform::OnlineServices::Current().SetPushListeners(
        [](const std::string& token) {
            Debug::Log("Received Registration Token: " + token);
            // The topic is joined from the token callback, so the subscription waits until this
            // device has a token.
            Platform::OnlineServices::Current().SubscribeTopic("/topics/all");
        },
        [](const std::string& from) { Debug::Log("Received a new message from: " + from); });
}

void AppCommon::Cloud_InitRemoteConfig(CALLBACK_BOOLEAN callback) {
    Debug::Log("Cloud_InitRemoteConfig: starting the remote configuration");
    if (!IsCloudAvailable()) {
        if (callback) callback(false);
        return;
    }
    using Statics::RemoteConfig;
    std::map<std::string, std::string> defaults;
    // Ids run from 1 to MAX - 1: 0 is skipped and MAX is only the bound. The enumerator's name is
    // the key here and again when the values are read back, so both loops must build it the same
    // way.
    for (int id = 1; id < static_cast<int>(RemoteConfig::ID::MAX); ++id) {
        const auto key = static_cast<RemoteConfig::ID>(id);
        defaults[VornUtil::EnumName(key)] = RemoteConfig::Get(key);
    }
    Platform::OnlineServices& services = Platform::OnlineServices::Current();
    services.SetRemoteDefaults(defaults);
    services.FetchRemoteConfig(0, [callback = std::move(callback)](bool success) {
        // On failure the rows are left untouched, so the game goes on with the values it already
        // had.
        if (!success) {
            if (callback) callback(false);
            return;
        }
        Platform::OnlineServices& fetched = Platform::OnlineServices::Current();
        // Activation comes before the loop, which then reads the fetched values one by one into
        // the rows.
        fetched.ActivateFetched();
        for (int id = 1; id < static_cast<int>(RemoteConfig::ID::MAX); ++id) {
            // An id with no row in the table is skipped; no row is created for it.
            if (auto row = Statics::ServerStatic::Get<RemoteConfig>(id)) {
                row->value = fetched.RemoteValue(VornUtil::EnumName(static_cast<RemoteConfig::ID>(id)));
            }
        }
        // The index holds copies of the values: rebuild it from the rows.
        RemoteConfig::key_by_id.clear();
        // Reported last, so the caller can read the new values from inside the callback.
        if (callback) callback(true);
    });
}

} // namespace App
