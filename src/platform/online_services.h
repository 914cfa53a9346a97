// The backend SDK as the app needs it: an availability check, anonymous
// sign-in with the current user's id, a realtime JSON database addressed by
// slash-separated paths, push messaging with topics, and remote
// configuration.
//
// Every operation completes through its callback, and every callback and
// notification runs on the main thread (a provider whose work finishes on
// another thread posts it to the MainThreadQueue first).
//
// HostedOnlineServices (hosted_online_services.h) is our own service's
// client; without a configured address UnavailableOnlineServices stands in:
// the availability check answers UnavailableOther, nobody is signed in, and
// every task fails.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Platform {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

struct TaskError {
    // Set for the SDK's own errors (sign-in and database): the error code's name.
    std::optional<std::string> authErrorName;
    std::string message;
};

// How an asynchronous operation ended.
struct TaskResult {
    bool cancelled = false;
    bool faulted = false;
    std::vector<TaskError> errors;
    bool completed() const { return !cancelled && !faulted; }

    static TaskResult Done() { return {}; }
    static TaskResult Failed(std::string message, std::optional<std::string> authErrorName = std::nullopt);
};

// What a database read returns: the node's children in order with their keys,
// and the node's value as raw JSON (none when the node holds nothing).
struct DataSnapshot {
    std::string key;
    std::optional<std::string> rawJson;
    std::vector<DataSnapshot> children;

    // The node `key` holding `value`: an object's members become the
    // children in member order; null holds nothing.
    static DataSnapshot FromJson(std::string key, const nlohmann::ordered_json& value);
};

class OnlineServices {
public:
    using StatusCallback = std::function<void(DependencyStatus)>;
    using TaskCallback = std::function<void(const TaskResult&)>;
    using SnapshotCallback = std::function<void(const TaskResult&, const DataSnapshot&)>;
    using TextCallback = std::function<void(const std::string&)>;

    virtual ~OnlineServices() = default;

    virtual void CheckAndFixDependencies(StatusCallback done) = 0;

    // --- sign-in ---
    virtual std::optional<std::string> CurrentUserId() const = 0;
    // A token that proves the signed-in user to our own service's other
    // routes (analytics uploads); none when nobody is signed in.
    virtual std::optional<std::string> IdToken() const { return std::nullopt; }
    virtual void SignInAnonymously(TaskCallback done) = 0;
    // Sign-in state changes and token changes (the notification's text).
    virtual void SetAuthListeners(std::function<void()> onStateChanged, TextCallback onTokenChanged) = 0;

    // --- the realtime database ---
    virtual void SetDatabaseUrl(const std::string& url) = 0;
    virtual void SetRawJson(const std::string& path, const std::string& json, TaskCallback done) = 0;
    virtual void GetValue(const std::string& path, SnapshotCallback done) = 0;
    virtual void RemoveValue(const std::string& path, TaskCallback done) = 0;

    // --- push messaging: the registration token's text and a message's sender ---
    virtual void SetPushListeners(TextCallback onTokenReceived, TextCallback onMessageReceived) = 0;
    virtual void SubscribeTopic(const std::string& topic) = 0;

    // --- remote configuration ---
    virtual void SetRemoteDefaults(const std::map<std::string, std::string>& defaults) = 0;
    // Fetches with a cache lifetime in seconds (0: always fetch); true when the fetch succeeded.
    virtual void FetchRemoteConfig(int cacheSeconds, std::function<void(bool success)> done) = 0;
    virtual void ActivateFetched() = 0;
    virtual std::string RemoteValue(const std::string& name) const = 0;

    // --- moving the account to another machine ---
    // A code for the signed-in account, single use and short-lived, that
    // RedeemTransferCode on another machine turns into a sign-in as this
    // account there.
    using CodeCallback = std::function<void(const TaskResult&, const std::string& code)>;
    virtual void RequestTransferCode(CodeCallback done) = 0;
    // Signs in as the code's account from now on (kept across runs).
    virtual void RedeemTransferCode(const std::string& code, TaskCallback done) = 0;

    static OnlineServices& Current();
    static void SetCurrent(OnlineServices* provider);
};

// No backend: every answer arrives on the next frame (as an SDK's would), and
// says the services are not there.
class UnavailableOnlineServices : public OnlineServices {
public:
    void CheckAndFixDependencies(StatusCallback done) override;
    std::optional<std::string> CurrentUserId() const override { return std::nullopt; }
    void SignInAnonymously(TaskCallback done) override;
    void SetAuthListeners(std::function<void()>, TextCallback) override {}
    void SetDatabaseUrl(const std::string&) override {}
    void SetRawJson(const std::string& path, const std::string& json, TaskCallback done) override;
    void GetValue(const std::string& path, SnapshotCallback done) override;
    void RemoveValue(const std::string& path, TaskCallback done) override;
    void SetPushListeners(TextCallback, TextCallback) override {}
    void SubscribeTopic(const std::string&) override {}
    void SetRemoteDefaults(const std::map<std::string, std::string>& defaults) override { defaults_ = defaults; }
    void FetchRemoteConfig(int cacheSeconds, std::function<void(bool success)> done) override;
    void ActivateFetched() override {}
    std::string RemoteValue(const std::string& name) const override;
    void RequestTransferCode(CodeCallback done) override;
    void RedeemTransferCode(const std::string& code, TaskCallback done) override;

private:
    std::map<std::string, std::string> defaults_;
};

// For tests and the driver: the services answer available and sign a local
// test user in; the database and everything else still fail, and nothing
// leaves the machine.
class LocalTestOnlineServices : public UnavailableOnlineServices {
public:
    static constexpr const char* kUserId = "local-test-user";
    void CheckAndFixDependencies(StatusCallback done) override;
    std::optional<std::string> CurrentUserId() const override;
    void SignInAnonymously(TaskCallback done) override;
    void SetAuthListeners(std::function<void()> onStateChanged, TextCallback onTokenChanged) override;

private:
    bool signedIn_ = false;
    std::function<void()> onStateChanged_;
};

} // namespace Platform
