#include "service.h"

#include "access.h"
#include "json_check.h"
#include "listener.h"
#include "log.h"
#include "tree_store.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <ctime>

namespace OnlineService {

namespace {

using Json = nlohmann::ordered_json;
using httplib::Request;
using httplib::Response;

constexpr int kBroadcastPage = 500;
constexpr int kPollLimit = 100;
constexpr std::string_view kTopicPrefix = "/topics/";
// Lock name for push sends and subscriptions; never a tree path.
const std::string kPushLock = "#push";

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Thrown by a handler to answer with an error.
struct Refusal {
    int status;
    std::string reason;
    std::string caller; // for the log line
};

std::string Describe(const Caller& caller) {
    switch (caller.role) {
    case Role::Anonymous: return "anonymous";
    case Role::User: return "user " + caller.uid;
    case Role::Operator: return "operator";
    }
    return "anonymous";
}

void SendJson(Response& res, std::string body) {
    res.status = 200;
    res.set_content(std::move(body), "application/json");
}

void SendError(Response& res, int status, std::string_view reason) {
    res.status = status;
    res.set_content(Json{{"error", reason}}.dump(), "application/json");
}

void LogRefusal(const Request& req, int status, std::string_view reason, std::string_view caller) {
    LogWarning("refused {} {} with {}: {}{}{}", Printable(req.method, 16), Printable(req.path), status, reason,
               caller.empty() ? "" : " - ", caller);
}

std::optional<std::string> StringMember(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

bool IsTopic(std::string_view to) {
    return to.starts_with(kTopicPrefix) && IsValidSegment(to.substr(kTopicPrefix.size()));
}

// Checks a body for storage; refuses what is not JSON or nests too deep.
JsonCheck CheckBody(const std::string& body) {
    const JsonCheck check = CheckJson(body);
    switch (check.verdict) {
    case JsonVerdict::Ok: return check;
    case JsonVerdict::TooDeep: throw Refusal{400, fmt::format("body nests deeper than {} levels", kMaxJsonDepth), ""};
    case JsonVerdict::NotJson: break;
    }
    throw Refusal{400, "body is not JSON text in UTF-8", ""};
}

Json ParseObjectBody(const Request& req) {
    if (!CheckBody(req.body).isObject) {
        throw Refusal{400, "body must be a JSON object", ""};
    }
    return Json::parse(req.body);
}

} // namespace

struct Service::Impl {
    Settings settings;
    Store& store;
    TokenSigner signer;
    Listener server;

    Impl(Settings s, Store& st) : settings(std::move(s)), store(st), signer(LoadSecret(st)) {
        const int threads = settings.threads;
        server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
        server.set_payload_max_length(settings.maxBody);
        server.set_tcp_nodelay(true);
        server.set_keep_alive_max_count(10000);
        server.set_read_timeout(10);
        server.set_write_timeout(10);
        Routes();
    }

    static std::string LoadSecret(Store& store) {
        std::string secret;
        store.Write({"#meta"}, [&](StoreTxn& txn) {
            txn.InsertMetaIfAbsent("token_secret", RandomId(32));
            secret = txn.Meta("token_secret").value_or("");
        });
        if (secret.size() < 32) {
            throw StorageError("the stored token secret is damaged");
        }
        return secret;
    }

    using Method = void (Impl::*)(const Request&, Response&);

    httplib::Server::Handler Guarded(Method method) {
        return [this, method](const Request& req, Response& res) {
            try {
                (this->*method)(req, res);
            } catch (const Refusal& refusal) {
                LogRefusal(req, refusal.status, refusal.reason, refusal.caller);
                SendError(res, refusal.status, refusal.reason);
            } catch (const StorageError& e) {
                LogError("{} {} failed in storage: {}", Printable(req.method, 16), Printable(req.path), e.what());
                SendError(res, 503, "storage unavailable");
            } catch (const std::exception& e) {
                LogError("{} {} failed: {}", Printable(req.method, 16), Printable(req.path), e.what());
                SendError(res, 500, "internal error");
            }
        };
    }

    httplib::Server::Handler TreeRoute(Verb verb) {
        return Guarded(verb == Verb::Read ? &Impl::TreeRead : verb == Verb::Write ? &Impl::TreeWrite : &Impl::TreeRemove);
    }

    void Routes() {
        // The library tries a method's routes in order, one regex each; the
        // tree's come first as the busiest. No other route ends in ".json".
        // URIs are capped at 8 KB by the library, short enough for the regex.
        server.Get(R"(/(.*)\.json)", TreeRoute(Verb::Read));
        server.Put(R"(/(.*)\.json)", TreeRoute(Verb::Write));
        server.Delete(R"(/(.*)\.json)", TreeRoute(Verb::Remove));
        server.Get("/health", Guarded(&Impl::Health));
        server.Post("/auth/anonymous", Guarded(&Impl::SignIn));
        server.Post("/auth/refresh", Guarded(&Impl::Refresh));
        server.Get("/config", Guarded(&Impl::ConfigGet));
        server.Put("/config", Guarded(&Impl::ConfigPut));
        server.Post("/push/register", Guarded(&Impl::PushRegister));
        server.Post("/push/subscribe", Guarded(&Impl::PushSubscribe));
        server.Get("/push/poll", Guarded(&Impl::PushPoll));
        server.Post("/push/send", Guarded(&Impl::PushSend));
        server.Post("/admin/broadcast", Guarded(&Impl::Broadcast));
        // What the library refuses itself (no route, body too large, bad
        // request line) arrives here without a body.
        server.set_error_handler(httplib::Server::HandlerWithResponse([](const Request& req, Response& res) {
            if (!res.body.empty()) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            const std::string_view reason = res.status == 404 ? "no such route"
                : res.status == 413                           ? "body too large"
                : res.status == 414                           ? "request URI too long"
                                                              : "bad request";
            LogRefusal(req, res.status, reason, "");
            SendError(res, res.status, reason);
            return httplib::Server::HandlerResponse::Handled;
        }));
    }

    Caller Identify(const Request& req) const {
        const std::string header = req.get_header_value("Authorization");
        if (header.empty()) {
            return {};
        }
        if (header.starts_with("Bearer ")) {
            const auto uid = signer.Verify(std::string_view(header).substr(7), Now());
            if (!uid) {
                throw Refusal{401, "invalid or expired ID token", ""};
            }
            return {Role::User, *uid};
        }
        if (header.starts_with("Operator ")) {
            if (settings.operatorKey.empty()) {
                throw Refusal{403, "operator access is not enabled on this server", ""};
            }
            if (!ConstantTimeEquals(std::string_view(header).substr(9), settings.operatorKey)) {
                throw Refusal{401, "wrong operator key", ""};
            }
            return {Role::Operator, ""};
        }
        throw Refusal{401, "unsupported Authorization scheme", ""};
    }

    // The caller when it has `role`: 401 without credentials, 403 with others.
    Caller Require(const Request& req, Role role) const {
        const Caller caller = Identify(req);
        const bool user = role == Role::User;
        if (caller.role == Role::Anonymous) {
            throw Refusal{401, user ? "sign-in required" : "operator key required", ""};
        }
        if (caller.role != role) {
            throw Refusal{403, user ? "needs a user's ID token" : "operator only", Describe(caller)};
        }
        return caller;
    }

    void Health(const Request&, Response& res) {
        store.Read([](StoreTxn& txn) { txn.Meta("token_secret"); });
        SendJson(res, R"({"status":"ok"})");
    }

    void SendAuth(Response& res, const std::string& uid, const std::string& refresh) const {
        const int lifetime = settings.tokenLifetime;
        SendJson(res, Json{{"uid", uid}, {"token", signer.Issue(uid, Now() + lifetime)}, {"refresh", refresh}, {"expires_in", lifetime}}.dump());
    }

    void SignIn(const Request&, Response& res) {
        const std::string uid = RandomId(16);
        const std::string refresh = RandomId(32);
        store.Write({}, [&](StoreTxn& txn) { txn.InsertAccount(uid, Sha256Hex(refresh), Now()); });
        SendAuth(res, uid, refresh);
    }

    void Refresh(const Request& req, Response& res) {
        const auto refresh = StringMember(ParseObjectBody(req), "refresh");
        if (!refresh) {
            throw Refusal{400, R"(expected {"refresh": "..."})", ""};
        }
        std::optional<std::string> uid;
        store.Read([&](StoreTxn& txn) { uid = txn.AccountByRefresh(Sha256Hex(*refresh)); });
        if (!uid) {
            throw Refusal{401, "unknown refresh token", ""};
        }
        SendAuth(res, *uid, *refresh);
    }

    TreePath AuthorizedPath(const Request& req, Verb verb) const {
        std::string reason;
        const auto path = ParseTreePath(req.matches[1].str(), &reason);
        if (!path) {
            throw Refusal{400, "invalid path: " + reason, ""};
        }
        const Caller caller = Identify(req);
        if (caller.role == Role::Anonymous) {
            throw Refusal{401, "sign-in required", ""};
        }
        if (!Allowed(caller, verb, *path)) {
            throw Refusal{403, "no access to this path", Describe(caller)};
        }
        if (verb != Verb::Read && path->IsRoot()) {
            throw Refusal{400, "the root cannot be replaced or removed", Describe(caller)};
        }
        return *path;
    }

    void TreeRead(const Request& req, Response& res) {
        const TreePath path = AuthorizedPath(req, Verb::Read);
        std::string out;
        store.Read([&](StoreTxn& txn) { out = ReadTree(txn, path); });
        SendJson(res, std::move(out));
    }

    void TreeWrite(const Request& req, Response& res) {
        const TreePath path = AuthorizedPath(req, Verb::Write);
        std::optional<std::string> raw;
        if (!CheckBody(req.body).isNull) {
            raw = req.body;
        }
        store.Write({path.text}, [&](StoreTxn& txn) { WriteTree(txn, path, raw); });
        SendJson(res, raw ? *raw : "null");
    }

    void TreeRemove(const Request& req, Response& res) {
        const TreePath path = AuthorizedPath(req, Verb::Remove);
        store.Write({path.text}, [&](StoreTxn& txn) { WriteTree(txn, path, std::nullopt); });
        SendJson(res, "null");
    }

    static TreePath ConfigPath() { return *ParseTreePath("config", nullptr); }

    void ConfigGet(const Request&, Response& res) {
        std::string out;
        store.Read([&](StoreTxn& txn) { out = ReadTree(txn, ConfigPath()); });
        SendJson(res, out == "null" ? "{}" : out);
    }

    void ConfigPut(const Request& req, Response& res) {
        Require(req, Role::Operator);
        const Json values = ParseObjectBody(req);
        for (const auto& [name, value] : values.items()) {
            if (!IsValidSegment(name) || !(value.is_string() || value.is_null())) {
                throw Refusal{400, "config values are {\"NAME\": \"text\" or null}, names of A-Z a-z 0-9 _ -", "operator"};
            }
        }
        std::string out;
        store.Write({"config"}, [&](StoreTxn& txn) {
            for (const auto& [name, value] : values.items()) {
                WriteTree(txn, ConfigPath().Child(name), value.is_null() ? std::nullopt : std::optional(value.dump()));
            }
            out = ReadTree(txn, ConfigPath());
        });
        SendJson(res, out == "null" ? "{}" : out);
    }

    void PushRegister(const Request& req, Response& res) {
        const Caller caller = Require(req, Role::User);
        const std::string registration = RandomId(24);
        store.Write({}, [&](StoreTxn& txn) { txn.SetRegistration(caller.uid, registration, Now()); });
        SendJson(res, Json{{"registration", registration}}.dump());
    }

    void PushSubscribe(const Request& req, Response& res) {
        const Caller caller = Require(req, Role::User);
        const auto topic = StringMember(ParseObjectBody(req), "topic");
        if (!topic || !IsTopic(*topic)) {
            throw Refusal{400, R"(expected {"topic": "/topics/<name>"})", Describe(caller)};
        }
        store.Write({kPushLock}, [&](StoreTxn& txn) { txn.Subscribe(caller.uid, *topic, txn.LastNotificationId()); });
        SendJson(res, Json{{"topic", *topic}}.dump());
    }

    void PushPoll(const Request& req, Response& res) {
        const Caller caller = Require(req, Role::User);
        std::int64_t after = 0;
        if (req.has_param("after")) {
            const std::string text = req.get_param_value("after");
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), after);
            if (error != std::errc() || end != text.data() + text.size() || after < 0) {
                throw Refusal{400, "after must be a notification id", Describe(caller)};
            }
        }
        std::vector<Notification> found;
        store.Read([&](StoreTxn& txn) { found = txn.NotificationsFor(caller.uid, after, kPollLimit); });
        Json list = Json::array();
        for (const auto& n : found) {
            list.push_back({{"id", n.id}, {"from", n.topic.empty() ? "operator" : n.topic}, {"sent", n.sent},
                            {"notification", Json::parse(n.payload)}});
            after = n.id;
        }
        SendJson(res, Json{{"notifications", std::move(list)}, {"last", after}}.dump());
    }

    void PushSend(const Request& req, Response& res) {
        Require(req, Role::Operator);
        const Json body = ParseObjectBody(req);
        const auto to = StringMember(body, "to");
        const auto title = StringMember(body, "title");
        const auto text = StringMember(body, "body");
        const auto data = body.find("data");
        if (!to || !(IsTopic(*to) || IsValidSegment(*to)) || !title || !text || (data != body.end() && !data->is_object())) {
            throw Refusal{400, R"(expected {"to": "/topics/<name>" or a uid, "title": "...", "body": "...", "data": {...}})", "operator"};
        }
        Json payload{{"title", *title}, {"body", *text}};
        if (data != body.end()) {
            payload["data"] = *data;
        }
        const bool toTopic = IsTopic(*to);
        std::int64_t id = 0;
        store.Write({kPushLock}, [&](StoreTxn& txn) {
            id = txn.InsertNotification(toTopic ? *to : "", toTopic ? "" : *to, payload.dump(), Now());
        });
        SendJson(res, Json{{"id", id}}.dump());
    }

    void Broadcast(const Request& req, Response& res) {
        Require(req, Role::Operator);
        const Json body = ParseObjectBody(req);
        const auto id = StringMember(body, "id");
        const auto message = body.find("message");
        if (!id || !IsValidSegment(*id) || message == body.end() || !message->is_object()) {
            throw Refusal{400, R"(expected {"id": "<message id>", "message": {...}})", "operator"};
        }
        const std::string raw = message->dump();
        const TreePath messages = *ParseTreePath("messages", nullptr);
        std::int64_t written = 0;
        std::string after;
        while (true) {
            std::vector<std::string> uids;
            store.Read([&](StoreTxn& txn) { uids = txn.AccountsAfter(after, kBroadcastPage); });
            if (uids.empty()) {
                break;
            }
            std::vector<std::string> locks;
            for (const auto& uid : uids) {
                locks.push_back("messages/" + uid);
            }
            store.Write(locks, [&](StoreTxn& txn) {
                for (const auto& uid : uids) {
                    WriteTree(txn, messages.Child(uid).Child(*id), raw);
                }
            });
            written += static_cast<std::int64_t>(uids.size());
            after = uids.back();
        }
        LogInfo("broadcast message {} to {} user(s)", *id, written);
        SendJson(res, Json{{"written", written}}.dump());
    }
};

Service::Service(Settings settings, Store& store) : impl_(std::make_unique<Impl>(std::move(settings), store)) {}

Service::~Service() = default;

int Service::Bind() {
    const auto& s = impl_->settings;
    int port = -1;
    if (s.port == 0) {
        port = impl_->server.bind_to_any_port(s.address);
    } else if (impl_->server.bind_to_port(s.address, s.port)) {
        port = s.port;
    }
    if (port > 0) {
        impl_->server.WidenBacklog();
    }
    return port;
}

void Service::Run() { impl_->server.listen_after_bind(); }

void Service::Stop() { impl_->server.stop(); }

} // namespace OnlineService
