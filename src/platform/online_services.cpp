/*
 * Finds the current backend provider and implements the two built-in ones. The unavailable
 * provider passes its answers to AnswerNextFrame, which queues the callback on the
 * MainThreadQueue, so a caller is not re-entered from inside its own request. The local test
 * provider inherits those failing answers and overrides only the availability check, the user id,
 * sign-in and the listeners. Its sign-in state changes inside the queued task, so CurrentUserId()
 * stays empty until that task has run.
 */
#include "platform/online_services.h"

#include "platform/main_thread_queue.h"
#include "platform/service_slot.h"

namespace Platform {

using OnlineSlot = ServiceSlot<OnlineServices, UnavailableOnlineServices>;
OnlineServices& OnlineServices::Current() { return OnlineSlot::Get(); }
void OnlineServices::SetCurrent(OnlineServices* provider) { OnlineSlot::Set(provider); }

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "UnavailableOther";
}

// Setting faulted makes completed() false. The single error carries the message, and its
// authErrorName stays empty unless the caller passes one.
TaskResult TaskResult::Failed(std::string message, std::optional<std::string> authErrorName) {
    TaskResult result;
    result.faulted = true;
    result.errors.push_back({std::move(authErrorName), std::move(message)});
    return result;
}

// Works depth first, and each node keeps the text of its whole subtree. For {"a":1,"b":null} the
// root gets two children: a with rawJson "1", and b with its key but no rawJson. An array keeps
// its text but gets no children.
DataSnapshot DataSnapshot::FromJson(std::string key, const nlohmann::ordered_json& value) {
    DataSnapshot shot;
    shot.key = std::move(key);
    if (value.is_null()) return shot;
    // Compact output; the replace handler substitutes invalid UTF-8, where the default handler
    // would throw.
    shot.rawJson = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (value.is_object()) {
        for (const auto& [name, child] : value.items()) shot.children.push_back(FromJson(name, child));
    }
    return shot;
}

namespace {
constexpr const char* kNoBackend = "no online service is configured";

template <typename Callback, typename... Args>
void AnswerNextFrame(Callback done, Args... args) {
    if (!done) return;
    // The arguments are captured by value because the caller's results and strings are gone by the
    // time the task runs.
    MainThreadQueue::Post([done = std::move(done), args...] { done(args...); });
}
} // namespace

void UnavailableOnlineServices::CheckAndFixDependencies(StatusCallback done) {
    AnswerNextFrame(std::move(done), DependencyStatus::UnavailableOther);
}

void UnavailableOnlineServices::SignInAnonymously(TaskCallback done) {
    AnswerNextFrame(std::move(done), TaskResult::Failed(kNoBackend));
}

void UnavailableOnlineServices::SetRawJson(const std::string&, const std::string&, TaskCallback done) {
    AnswerNextFrame(std::move(done), TaskResult::Failed(kNoBackend));
}

void UnavailableOnlineServices::GetValue(const std::string& path, SnapshotCallback done) {
    DataSnapshot empty;
    // The key is the part after the last slash, as a real read would name the node:
    // "users/42/name" finds the slash at 8 and gives "name".
    if (const size_t slash = path.rfind('/'); slash != std::string::npos) empty.key = path.substr(slash + 1);
    AnswerNextFrame(std::move(done), TaskResult::Failed(kNoBackend), empty);
}

void UnavailableOnlineServices::RemoveValue(const std::string&, TaskCallback done) {
    AnswerNextFrame(std::move(done), TaskResult::Failed(kNoBackend));
}

// Answers false, so values still come from the defaults passed to SetRemoteDefaults.
void UnavailableOnlineServices::FetchRemoteConfig(int, std::function<void(bool success)> done) {
    AnswerNextFrame(std::move(done), false);
}

void UnavailableOnlineServices::RequestTransferCode(CodeCallback done) {
    AnswerNextFrame(std::move(done), TaskResult::Failed(kNoBackend), std::string());
}

void UnavailableOnlineServices::RedeemTransferCode(const std::string&, TaskCallback done) {
    AnswerNextFrame(std::move(done), TaskResult::Failed(kNoBackend));
}

void LocalTestOnlineServices::CheckAndFixDependencies(StatusCallback done) {
    AnswerNextFrame(std::move(done), DependencyStatus::Available);
}

std::optional<std::string> LocalTestOnlineServices::CurrentUserId() const {
    // The explicit optional gives both branches one type; a plain string pointer and nullopt have
    // none in common.
    return signedIn_ ? std::optional<std::string>(kUserId) : std::nullopt;
}

void LocalTestOnlineServices::SignInAnonymously(TaskCallback done) {
    // Posts even when done is empty, since the sign-in itself must still happen; AnswerNextFrame
    // would skip it. The task holds this, so the provider must outlive the queued task.
    MainThreadQueue::Post([this, done = std::move(done)] {
        // Set before the notifications, so a listener or callback that asks CurrentUserId()
        // already gets the user.
        signedIn_ = true;
        if (onStateChanged_) onStateChanged_();
        if (done) done(TaskResult::Done());
    });
}

void LocalTestOnlineServices::SetAuthListeners(std::function<void()> onStateChanged, TextCallback) {
    onStateChanged_ = std::move(onStateChanged);
}

// No fetched value is ever consulted here: the answer is the default of that name, or an empty
// string when there is none.
std::string UnavailableOnlineServices::RemoteValue(const std::string& name) const {
    const auto it = defaults_.find(name);
    return it == defaults_.end() ? std::string() : it->second;
}

} // namespace Platform
