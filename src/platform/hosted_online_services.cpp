/*
 * Talks to the online service over HTTP and turns its answers into callbacks on the main thread.
 * Public calls queue a job on the one worker, which sends the request, reads the answer and posts
 * the result back. Requests made as the user pass through SendAuthorised, which renews the token
 * when needed; the answers that carry a session end in AdoptSession. The session fields are shared
 * between the threads under sessionMutex_, while the listeners, the remote values and the push
 * flags have no lock and belong to the main thread. Push needs a sign-in and listeners before it
 * registers, and a subscribed topic before it polls.
 */
#include "platform/hosted_online_services.h"

#include <chrono>

#include "platform/frame_clock.h"
#include "platform/http_client.h"
#include "platform/json.h"
#include "platform/logger.h"
#include "platform/main_thread_queue.h"
#include "platform/online_address.h"

namespace Platform {

namespace {

// A token this close to its expiry is refreshed before use.
constexpr double kRefreshMargin = 60;

// The steady clock never jumps when the user or the system changes the time of day, so a token's
// remaining life stays right. Its values mean something only when compared with each other.
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Prefers the transport's error, then the service's own "error" text, then the bare status. A 409
// whose body has the error "taken" becomes "HTTP 409: taken"; a 404 with no readable JSON body
// becomes "HTTP 404".
std::string Describe(const HttpResponse& response) {
    if (!response.error.empty()) return response.error;
    std::string reason;
    if (const auto body = ParseJson(response.body); body && body->is_object()) reason = ReadString(*body, "error");
    return reason.empty() ? fmt::format("HTTP {}", response.status) : fmt::format("HTTP {}: {}", response.status, reason);
}

// The key a snapshot carries: "scores/week/total" gives "total", and a path without a slash is its
// own key.
std::string LastSegment(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

HostedOnlineServices::HostedOnlineServices(Options options) : options_(std::move(options)) {
    // Send joins the root and the route by plain concatenation, so without the closing slash the
    // two would run together. The empty check must come before back(), which is undefined on an
    // empty string.
    addressAllowed_ = IsAllowedServiceUrl(options_.baseUrl) && !options_.baseUrl.empty() && options_.baseUrl.back() == '/';
    if (!addressAllowed_) {
        Debug::LogError("database_url must be an https address, or http to this machine, ending with '/': "
                        "the online services stay off");
    }
    // Loading the stored account here lets CurrentUserId answer before any sign-in has run; there
    // is no ID token until a request fetches one.
    account_ = OnlineAccount::Load(options_.accountFile);
    frameHook_ = FrameLoop::AddHook(FramePhase::Update, [this] { OnFrame(); });
}

// Destroy this on the main thread: the flag is a plain bool that the jobs posted by OnMain read
// there. Jobs still waiting in that queue then find it false and do nothing.
HostedOnlineServices::~HostedOnlineServices() {
    *alive_ = false;
    FrameLoop::RemoveHook(frameHook_);
}

void HostedOnlineServices::Post(std::function<void()> job) {
    worker_.Post(std::move(job));
}

void HostedOnlineServices::OnMain(std::function<void()> work) {
    // The job holds its own share of the flag, so it can still read it after the provider is
    // destroyed. Work that uses this must go through here and not straight to MainThreadQueue.
    MainThreadQueue::Post([alive = alive_, work = std::move(work)] {
        if (*alive) work();
    });
}

HttpResponse HostedOnlineServices::Send(HttpRequest request) {
    request.url = options_.baseUrl + request.url;
    // A request that left its timeout at the default gets the configured one. One that set another
    // value, such as the health check, keeps it.
    if (request.timeoutSeconds == HttpRequest{}.timeoutSeconds) request.timeoutSeconds = options_.requestTimeoutSeconds;
    if (!request.body.empty()) request.headers.emplace_back("Content-Type", "application/json");
    return SendHttp(request);
}

void HostedOnlineServices::Request(HttpRequest request, bool asUser, std::function<void(const HttpResponse&)> done) {
    // A refused address is checked on the worker and reported as a response with an error, so done
    // is called on the main thread in that case too, and never from inside Request.
    Post([this, request = std::move(request), asUser, done = std::move(done)]() mutable {
        HttpResponse response;
        if (!addressAllowed_) response.error = "no allowed service address";
        else response = asUser ? SendAuthorised(std::move(request)) : Send(std::move(request));
        OnMain([done = std::move(done), response = std::move(response)] {
            if (done) done(response);
        });
    });
}

bool HostedOnlineServices::TokenFresh() const {
    std::lock_guard lock(sessionMutex_);
    // The margin leaves a request time to arrive before the token lapses: with 3600 seconds of
    // life, a token counts as fresh for the first 3540.
    return !idToken_.empty() && SteadySeconds() < tokenExpiresAt_ - kRefreshMargin;
}

// Blocks the worker for up to four exchanges: a refresh, the request, a second refresh and the
// retry. When the first refresh fails the request is not sent, and the caller gets a response that
// holds only the error.
HttpResponse HostedOnlineServices::SendAuthorised(const HttpRequest& request) {
    if (!TokenFresh()) {
        const TaskResult refreshed = RefreshToken();
        if (!refreshed.completed()) {
            HttpResponse response;
            response.error = refreshed.errors.empty() ? "not signed in" : refreshed.errors.front().message;
            return response;
        }
    }
    // Reads the token at the moment of each call, so the retry carries the renewed one. The
    // request is taken by value because adding the header to a shared one would leave the old
    // token in it as well.
    const auto withToken = [this](HttpRequest r) {
        std::lock_guard lock(sessionMutex_);
        r.headers.emplace_back("Authorization", "Bearer " + idToken_);
        return r;
    };
    HttpResponse response = Send(withToken(request));
    // One retry only: a second 401 goes back to the caller, as does the first when the refresh
    // fails. No lock is held here, since RefreshToken and withToken take it themselves.
    if (response.status == 401 && RefreshToken().completed()) response = Send(withToken(request));
    return response;
}

// Shared end of refresh, sign-in and transfer. Nothing of the session is touched until the whole
// answer has been checked, so a bad answer leaves the old account and token in place.
TaskResult HostedOnlineServices::AdoptSession(const HttpResponse& response, const char* operation) {
    if (!response.ok()) return TaskResult::Failed(Describe(response), "Failure");
    const std::optional<OrderedJson> body = ParseJson(response.body);
    const std::string uid = body && body->is_object() ? ReadString(*body, "uid") : "";
    const std::string token = body && body->is_object() ? ReadString(*body, "token") : "";
    const std::string refresh = body && body->is_object() ? ReadString(*body, "refresh") : "";
    const long long expiresIn = body && body->is_object() ? ReadLong(*body, "expires_in", 0) : 0;
    // A missing expires_in reads as 0 and is refused here along with negative values.
    if (!IsSafePathSegment(uid) || token.empty() || refresh.empty() || expiresIn <= 0) {
        return TaskResult::Failed(std::string(operation) + ": the service's answer is not a sign-in", "Failure");
    }
    bool changed = false;
    OnlineAccount account;
    {
        std::lock_guard lock(sessionMutex_);
        // The file is written only when the uid or the refresh token differs, so a plain renewal
        // of the ID token costs no write. The copy taken under the lock lets Save run after it is
        // released, and CurrentUserId on the main thread does not wait for the disk.
        changed = !account_ || account_->uid != uid || account_->refresh != refresh;
        account_ = OnlineAccount{uid, refresh};
        account = *account_;
        idToken_ = token;
        tokenExpiresAt_ = SteadySeconds() + static_cast<double>(expiresIn);
    }
    // A rotated refresh token is the only one that works from now on.
    if (changed) account.Save(options_.accountFile);
    // Runs after every adopted answer, renewals included, so listeners must cope with being called
    // again for the same user. The text names the uid and does not contain the token.
    OnMain([this, uid] {
        if (onAuthStateChanged_) onAuthStateChanged_();
        if (onTokenChanged_) onTokenChanged_("token of " + uid);
    });
    return TaskResult::Done();
}

TaskResult HostedOnlineServices::RefreshToken() {
    std::optional<OnlineAccount> account;
    {
        // The account is copied so that the lock is free during the network call; AdoptSession
        // locks the same mutex, which is not recursive.
        std::lock_guard lock(sessionMutex_);
        account = account_;
    }
    if (!account) return TaskResult::Failed("not signed in", "UserNotFound");
    HttpRequest request;
    request.url = "auth/refresh";
    request.body = DumpCompact(OrderedJson{{"refresh", account->refresh}});
    return AdoptSession(Send(request), "refresh");
}

// Tries the stored account first and asks for a new one only when there is none or the service
// answers 401.
TaskResult HostedOnlineServices::SignIn() {
    std::optional<OnlineAccount> account;
    {
        std::lock_guard lock(sessionMutex_);
        account = account_;
    }
    if (account) {
        HttpRequest request;
        request.url = "auth/refresh";
        request.body = DumpCompact(OrderedJson{{"refresh", account->refresh}});
        const HttpResponse response = Send(request);
        // No answer, or a status such as 500, ends here as a failure and keeps the account.
        // Treating those like a 401 would swap the player's account for a new one over a passing
        // fault.
        if (response.status != 401) return AdoptSession(response, "Sign-in");
        // The service no longer knows this account: it moved to another
        // machine or lapsed. Only then is a new one made.
        Debug::LogErrorf("The online service no longer knows the account {}; signing in with a new account",
                         account->uid);
        // Held only to the end of this block, because AdoptSession below locks again. The account
        // file is not touched here: it is overwritten once a new account has been adopted.
        std::lock_guard lock(sessionMutex_);
        account_.reset();
        idToken_.clear();
    }
    HttpRequest request;
    request.url = "auth/anonymous";
    return AdoptSession(Send(request), "Sign-in");
}

TaskResult HostedOnlineServices::RequestDone(const HttpResponse& response, const char* operation) const {
    if (response.ok()) return TaskResult::Done();
    return TaskResult::Failed(std::string(operation) + ": " + Describe(response));
}

// --- the operations ---

void HostedOnlineServices::CheckAndFixDependencies(StatusCallback done) {
    if (!addressAllowed_) {
        // Posted, not called directly, so the caller sees the same order of events as when the
        // service is asked.
        MainThreadQueue::Post([done] {
            if (done) done(DependencyStatus::UnavailableInvalid);
        });
        return;
    }
    Post([this, done] {
        HttpRequest request;
        request.method = "GET";
        request.url = "health";
        request.timeoutSeconds = options_.healthTimeoutSeconds;
        const HttpResponse response = Send(request);
        const DependencyStatus status = response.ok() ? DependencyStatus::Available : DependencyStatus::UnavailableOther;
        if (!response.ok()) Debug::LogErrorf("The online service does not answer ({}): playing offline", Describe(response));
        // Goes straight to the queue without the alive_ check, which works because the job
        // captures only done and the status. The caller therefore hears the result even if the
        // provider has gone by then.
        MainThreadQueue::Post([done, status] {
            if (done) done(status);
        });
    });
}

std::optional<std::string> HostedOnlineServices::CurrentUserId() const {
    std::lock_guard lock(sessionMutex_);
    if (!account_) return std::nullopt;
    return account_->uid;
}

// Gives the last token received, even if it has expired since; only SendAuthorised checks its age.
std::optional<std::string> HostedOnlineServices::IdToken() const {
    std::lock_guard lock(sessionMutex_);
    if (idToken_.empty()) return std::nullopt;
    return idToken_;
}

void HostedOnlineServices::SignInAnonymously(TaskCallback done) {
    Post([this, done] {
        const TaskResult result = addressAllowed_ ? SignIn() : TaskResult::Failed("no allowed service address");
        // Posted before the caller's result, as its own job, because it uses this. signedIn_ stays
        // true once set, so a later failed attempt does not undo it.
        OnMain([this, result] {
            signedIn_ = signedIn_ || result.completed();
            if (signedIn_) RegisterPush();
        });
        MainThreadQueue::Post([done, result] {
            if (done) done(result);
        });
    });
}

void HostedOnlineServices::SetAuthListeners(std::function<void()> onStateChanged, TextCallback onTokenChanged) {
    onAuthStateChanged_ = std::move(onStateChanged);
    onTokenChanged_ = std::move(onTokenChanged);
}

void HostedOnlineServices::SetDatabaseUrl(const std::string& url) {
    // Tokens go to the configured address only.
    if (url != options_.baseUrl) Debug::LogError("SetDatabaseUrl: not the configured service address; ignored");
}

void HostedOnlineServices::SetRawJson(const std::string& path, const std::string& json, TaskCallback done) {
    // The path becomes part of the address, so it is checked before anything is queued; a refusal
    // still reaches done through the queue.
    if (!IsSafePath(path)) {
        Debug::LogErrorf("SetRawJson: refused the path '{}'", path);
        MainThreadQueue::Post([done] {
            if (done) done(TaskResult::Failed("bad path", "InvalidPath"));
        });
        return;
    }
    Post([this, path, json, done] {
        HttpRequest request;
        request.method = "PUT";
        request.url = path + ".json";
        request.body = json;
        const TaskResult result = RequestDone(SendAuthorised(request), "SetRawJson");
        MainThreadQueue::Post([done, result] {
            if (done) done(result);
        });
    });
}

void HostedOnlineServices::GetValue(const std::string& path, SnapshotCallback done) {
    if (!IsSafePath(path)) {
        Debug::LogErrorf("GetValue: refused the path '{}'", path);
        MainThreadQueue::Post([done, key = LastSegment(path)] {
            if (done) done(TaskResult::Failed("bad path", "InvalidPath"), DataSnapshot{key, std::nullopt, {}});
        });
        return;
    }
    Post([this, path, done] {
        HttpRequest request;
        request.method = "GET";
        request.url = path + ".json";
        const HttpResponse response = SendAuthorised(request);
        TaskResult result = RequestDone(response, "GetValue");
        // Starts as a snapshot with the key and no value, which is what done receives whenever the
        // request or the parsing fails.
        DataSnapshot shot{LastSegment(path), std::nullopt, {}};
        if (result.completed()) {
            if (const std::optional<OrderedJson> body = ParseJson(response.body)) {
                shot = DataSnapshot::FromJson(LastSegment(path), *body);
            } else {
                result = TaskResult::Failed("GetValue: the service's answer is not JSON");
            }
        }
        MainThreadQueue::Post([done, result, shot = std::move(shot)] {
            if (done) done(result, shot);
        });
    });
}

void HostedOnlineServices::RemoveValue(const std::string& path, TaskCallback done) {
    if (!IsSafePath(path)) {
        Debug::LogErrorf("RemoveValue: refused the path '{}'", path);
        MainThreadQueue::Post([done] {
            if (done) done(TaskResult::Failed("bad path", "InvalidPath"));
        });
        return;
    }
    Post([this, path, done] {
        HttpRequest request;
        request.method = "DELETE";
        request.url = path + ".json";
        const TaskResult result = RequestDone(SendAuthorised(request), "RemoveValue");
        MainThreadQueue::Post([done, result] {
            if (done) done(result);
        });
    });
}

// --- push ---

void HostedOnlineServices::SetPushListeners(TextCallback onTokenReceived, TextCallback onMessageReceived) {
    onPushToken_ = std::move(onTokenReceived);
    onPushMessage_ = std::move(onMessageReceived);
    pushWanted_ = true;
    // Registration needs the account: it waits for the sign-in when that is still to come.
    if (signedIn_) RegisterPush();
}

void HostedOnlineServices::RegisterPush() {
    // Called both after a sign-in and when listeners are set, in either order; it goes on only
    // once both have happened. The flag is set before the job is queued, so two calls in a row
    // send one registration.
    if (!pushWanted_ || pushRegistered_ || !addressAllowed_) return;
    pushRegistered_ = true;
    Post([this] {
        HttpRequest request;
        request.url = "push/register";
        request.body = "{}";
        const HttpResponse response = SendAuthorised(request);
        const std::optional<OrderedJson> body = response.ok() ? ParseJson(response.body) : std::nullopt;
        const std::string registration = body && body->is_object() ? ReadString(*body, "registration") : "";
        if (registration.empty()) {
            Debug::LogErrorf("Push registration failed: {}", Describe(response));
            return;
        }
        OnMain([this, registration] {
            if (onPushToken_) onPushToken_(registration);
        });
    });
}

void HostedOnlineServices::SubscribeTopic(const std::string& topic) {
    Post([this, topic] {
        HttpRequest request;
        request.url = "push/subscribe";
        request.body = DumpCompact(OrderedJson{{"topic", topic}});
        const HttpResponse response = SendAuthorised(request);
        if (!response.ok()) {
            Debug::LogErrorf("Push subscription to {} failed: {}", topic, Describe(response));
            return;
        }
        OnMain([this] {
            subscribed_ = true;
            // Makes the next frame poll at once and not after a full interval.
            nextPollAt_ = 0;
        });
    });
}

void HostedOnlineServices::OnFrame() {
    if (!subscribed_) return;
    const double now = Time::realtimeSinceStartup();
    if (now < nextPollAt_) return;
    // Set when the poll is queued, whatever its outcome, so a failed poll also waits the full
    // interval. The time comes from Time::realtimeSinceStartup and must not be mixed with
    // SteadySeconds.
    nextPollAt_ = now + options_.pollSeconds;
    Post([this] { Poll(); });
}

void HostedOnlineServices::Poll() {
    long long after = 0;
    {
        std::lock_guard lock(sessionMutex_);
        after = pushAfter_;
    }
    HttpRequest request;
    request.method = "GET";
    request.url = fmt::format("push/poll?after={}", after);
    const HttpResponse response = SendAuthorised(request);
    const std::optional<OrderedJson> body = response.ok() ? ParseJson(response.body) : std::nullopt;
    if (!body || !body->is_object()) {
        Debug::LogErrorf("Push poll failed: {}", Describe(response));
        return;
    }
    std::vector<std::string> senders;
    if (const auto list = body->find("notifications"); list != body->end() && list->is_array()) {
        for (const auto& item : *list) {
            if (item.is_object()) senders.push_back(ReadString(item, "from"));
        }
    }
    {
        std::lock_guard lock(sessionMutex_);
        // The marker never moves back: after 12, a last of 15 makes it 15, while a missing or
        // smaller one leaves 12. It tells the service where the next poll continues.
        pushAfter_ = std::max(pushAfter_, ReadLong(*body, "last", pushAfter_));
    }
    if (senders.empty()) return;
    OnMain([this, senders] {
        if (!onPushMessage_) return;
        for (const std::string& from : senders) onPushMessage_(from);
    });
}

// --- remote configuration ---

void HostedOnlineServices::SetRemoteDefaults(const std::map<std::string, std::string>& defaults) {
    defaults_ = defaults;
}

// Sent without a token, so it works before sign-in. Values that are not strings are left out. A
// success replaces the whole fetched set, a failure keeps the earlier one, and RemoteValue sees
// neither until ActivateFetched.
void HostedOnlineServices::FetchRemoteConfig(int, std::function<void(bool success)> done) {
    // The service keeps no cache of its own; every fetch asks.
    Post([this, done] {
        HttpRequest request;
        request.method = "GET";
        request.url = "config";
        const HttpResponse response = Send(request);
        const std::optional<OrderedJson> body = response.ok() ? ParseJson(response.body) : std::nullopt;
        std::map<std::string, std::string> values;
        const bool ok = body && body->is_object();
        if (ok) {
            for (const auto& [name, value] : body->items()) {
                if (value.is_string()) values[name] = value.get<std::string>();
            }
        } else {
            Debug::LogErrorf("Remote configuration fetch failed: {}", Describe(response));
        }
        OnMain([this, done, ok, values] {
            if (ok) fetched_ = values;
            if (done) done(ok);
        });
    });
}

void HostedOnlineServices::ActivateFetched() { active_ = fetched_; }

std::string HostedOnlineServices::RemoteValue(const std::string& name) const {
    // An activated value wins even when it is empty; the defaults answer only for names the active
    // set lacks, and an unknown name gives an empty string.
    if (const auto it = active_.find(name); it != active_.end()) return it->second;
    const auto it = defaults_.find(name);
    return it == defaults_.end() ? std::string() : it->second;
}

// --- transfer codes ---

void HostedOnlineServices::RequestTransferCode(CodeCallback done) {
    Post([this, done] {
        HttpRequest request;
        request.url = "auth/transfer";
        request.body = "{}";
        const HttpResponse response = SendAuthorised(request);
        TaskResult result = RequestDone(response, "RequestTransferCode");
        std::string code;
        if (result.completed()) {
            const std::optional<OrderedJson> body = ParseJson(response.body);
            code = body && body->is_object() ? ReadString(*body, "code") : "";
            // An answer that succeeded but holds no code is turned into a failure, so a completed
            // result comes with a code that is not empty.
            if (code.empty()) result = TaskResult::Failed("RequestTransferCode: the service's answer holds no code");
        }
        MainThreadQueue::Post([done, result, code] {
            if (done) done(result, code);
        });
    });
}

void HostedOnlineServices::RedeemTransferCode(const std::string& code, TaskCallback done) {
    Post([this, code, done] {
        HttpRequest request;
        request.url = "auth/transfer/redeem";
        request.body = DumpCompact(OrderedJson{{"code", code}});
        // Sent without a token, since the code itself names the account to take over. On success
        // AdoptSession replaces the current account and its file; on failure both stay as they
        // were.
        const TaskResult result = AdoptSession(Send(request), "RedeemTransferCode");
        MainThreadQueue::Post([done, result] {
            if (done) done(result);
        });
    });
}

} // namespace Platform
