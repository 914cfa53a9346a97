// Our own online service (server/) as the app's backend SDK.
//
// Requests go over libcurl on one worker thread, one after another; every
// completion and notification is posted to the main thread. The account
// (uid and refresh token) lives in a file of the data folder, so every start
// signs in as the same user; a new account is made only when there is none,
// or when the service no longer knows the stored one (moved away by a
// transfer code, or expired). The ID token is refreshed a minute before it
// expires and once more when the service refuses it; a refresh token the
// service rotates is stored at once.
//
// The ID token and the refresh token go only to the configured address,
// which must be https, or http to this machine; path segments are checked
// before they are put into an address. Neither tokens nor the address are
// logged.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/frame_loop.h"
#include "platform/online_account.h"
#include "platform/online_services.h"
#include "platform/worker_thread.h"

namespace Platform {

struct HttpRequest;
struct HttpResponse;

class HostedOnlineServices : public OnlineServices {
public:
    struct Options {
        std::string baseUrl;       // the service's root, ending with "/"
        std::string accountFile;   // where the account is kept
        long healthTimeoutSeconds = 3;
        long requestTimeoutSeconds = 15;
        double pollSeconds = 60;   // push poll interval once subscribed
    };

    explicit HostedOnlineServices(Options options);
    ~HostedOnlineServices() override;

    void CheckAndFixDependencies(StatusCallback done) override;
    std::optional<std::string> CurrentUserId() const override;
    std::optional<std::string> IdToken() const override;
    void SignInAnonymously(TaskCallback done) override;
    void SetAuthListeners(std::function<void()> onStateChanged, TextCallback onTokenChanged) override;
    void SetDatabaseUrl(const std::string& url) override;
    void SetRawJson(const std::string& path, const std::string& json, TaskCallback done) override;
    void GetValue(const std::string& path, SnapshotCallback done) override;
    void RemoveValue(const std::string& path, TaskCallback done) override;
    void SetPushListeners(TextCallback onTokenReceived, TextCallback onMessageReceived) override;
    void SubscribeTopic(const std::string& topic) override;
    void SetRemoteDefaults(const std::map<std::string, std::string>& defaults) override;
    void FetchRemoteConfig(int cacheSeconds, std::function<void(bool success)> done) override;
    void ActivateFetched() override;
    std::string RemoteValue(const std::string& name) const override;
    void RequestTransferCode(CodeCallback done) override;
    void RedeemTransferCode(const std::string& code, TaskCallback done) override;

    // A request to another route of the service (url relative to its root,
    // the store's): with the signed-in user's token when asUser; done runs on
    // the main thread. The request goes to the configured address only.
    void Request(HttpRequest request, bool asUser, std::function<void(const HttpResponse&)> done);

    // Returns once every request made so far has ended (tests).
    void WaitIdle() { worker_.WaitIdle(); }

private:
    // Worker thread only.
    HttpResponse Send(HttpRequest request);
    // An authorised request: a fresh token first, one refresh and retry
    // when the service refuses the token.
    HttpResponse SendAuthorised(const HttpRequest& request);
    TaskResult SignIn();
    TaskResult RefreshToken();
    // Takes a sign-in answer: the session, the account file, the listeners.
    TaskResult AdoptSession(const HttpResponse& response, const char* operation);
    bool TokenFresh() const;
    TaskResult RequestDone(const HttpResponse& response, const char* operation) const;
    void Poll();

    // A request for the worker.
    void Post(std::function<void()> job);
    // Runs work on the main thread (posted from any thread), unless the
    // provider is gone by then.
    void OnMain(std::function<void()> work);
    // Main thread only: push registration once signed in, the poll's timer.
    void RegisterPush();
    void OnFrame();

    const Options options_;
    bool addressAllowed_ = false;

    // The session: written on the worker, the uid also read on the main thread.
    mutable std::mutex sessionMutex_;
    std::optional<OnlineAccount> account_;
    std::string idToken_;
    double tokenExpiresAt_ = 0;  // steady seconds
    long long pushAfter_ = 0;

    std::function<void()> onAuthStateChanged_;
    TextCallback onTokenChanged_;
    TextCallback onPushToken_;
    TextCallback onPushMessage_;
    std::map<std::string, std::string> defaults_;
    std::map<std::string, std::string> fetched_;
    std::map<std::string, std::string> active_;
    bool signedIn_ = false;
    bool pushWanted_ = false;
    bool pushRegistered_ = false;
    bool subscribed_ = false;
    double nextPollAt_ = 0;
    FrameLoop::HookId frameHook_ = 0;
    // Tells posted completions whether this provider still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    // Last: destroyed first, so queued requests finish while the rest lives.
    WorkerThread worker_{"Online service request failed"};
};

} // namespace Platform
