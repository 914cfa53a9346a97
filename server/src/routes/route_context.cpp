/*
 * Turns a request into a checked caller, tree path or JSON body for the route handlers, and their
 * results into JSON answers. Identify reads the Authorization header; Require, TreePathFor and
 * LimitWrites build on it and add the role, access or rate rule. A failed check throws a Refusal
 * with the status and message, so a handler goes on only with values that passed. The context
 * keeps references to the settings, store, signer, metrics and revocations, which must outlive it;
 * it owns just the two rate limiters, whose state changes with use.
 */
#include "routes/route_context.h"

#include <fmt/format.h>

#include <chrono>
#include <ctime>

namespace OnlineService {

// The sign-up setting is divided by 60 and the write rate is not. A userWriteRate of 2 gives its
// limiter 2 and 20; a signupRate of 30 gives 0.5 and 30.
RouteContext::RouteContext(const Settings& settings, Store& store, const TokenSigner& signer, Metrics& metrics,
                           Revocations& revocations)
    : settings(settings), store(store), signer(signer), metrics(metrics), revocations(revocations),
      userWrites_(settings.userWriteRate, settings.userWriteRate * 10.0), signUps_(settings.signupRate / 60.0, settings.signupRate) {}

// A steady clock does not jump when the system time is set, which would upset the limiters. Token
// times need calendar time and use Now instead.
std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void RouteContext::LimitWrites(const HttpRequest& req) {
    Caller caller;
    try {
        caller = Identify(req);
    } catch (const Refusal&) {
        return;
    }
    if (caller.role != Role::User) {
        return;
    }
    // The key is the uid, so all devices of one user draw on the same allowance. A positive result
    // is the wait handed on in the Refusal.
    if (const int wait = userWrites_.Take(caller.uid, SteadyMs()); wait > 0) {
        throw Refusal{429, "too many writes; try again later", Describe(caller), wait};
    }
}

// Returned and not thrown, so the caller can throw it at the point where it must stop, such as
// inside a store write.
Refusal RouteContext::OverQuota(const Caller& caller) const {
    return {413, fmt::format("over the storage quota of {} bytes per user", settings.userQuota), Describe(caller)};
}

void RouteContext::LimitSignUps(const HttpRequest& req) {
    if (const int wait = signUps_.Take(req.peer, SteadyMs()); wait > 0) {
        throw Refusal{429, "too many sign-ups from this address; try again later", "from " + req.peer, wait};
    }
}

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

void SendAuth(const RouteContext& context, HttpResponse& res, const std::string& uid, const std::string& refresh) {
    const int lifetime = context.settings.tokenLifetime;
    // "expires_in" is a duration, so the client does not need a clock that agrees with the
    // server's.
    SendJson(res, Json{{"uid", uid}, {"token", context.signer.Issue(uid, Now() + lifetime)}, {"refresh", refresh},
                       {"expires_in", lifetime}}
                      .dump());
}

std::string Describe(const Caller& caller) {
    switch (caller.role) {
    case Role::Anonymous: return "anonymous";
    case Role::User: return "user " + caller.uid;
    case Role::Operator: return "operator";
    }
    return "anonymous";
}

Caller RouteContext::Identify(const HttpRequest& req) const {
    const std::string_view header = req.Header("Authorization");
    if (header.empty()) {
        // A missing header is no error here, which lets routes open to anyone use this too;
        // Require and TreePathFor turn it into a 401.
        return {};
    }
    if (header.starts_with("Bearer ")) {
        std::int64_t expiresAt = 0;
        const auto uid = signer.Verify(header.substr(7), Now(), &expiresAt);
        if (!uid) {
            throw Refusal{401, "invalid or expired ID token"};
        }
        // Comes after Verify because it needs the uid and expiry of a token already proved
        // genuine. SendAuth sets the expiry to the issue time plus tokenLifetime, so those two
        // arguments together tell when the token was issued.
        if (revocations.Revoked(*uid, expiresAt, settings.tokenLifetime)) {
            throw Refusal{401, "revoked ID token", "user " + *uid};
        }
        return {Role::User, *uid};
    }
    if (header.starts_with("Operator ")) {
        // Without this test, an empty key setting would match a header with nothing after
        // "Operator ".
        if (settings.operatorKey.empty()) {
            throw Refusal{403, "operator access is not enabled on this server"};
        }
        if (!ConstantTimeEquals(header.substr(9), settings.operatorKey)) {
            throw Refusal{401, "wrong operator key"};
        }
        return {Role::Operator, ""};
    }
    throw Refusal{401, "unsupported Authorization scheme"};
}

Caller RouteContext::Require(const HttpRequest& req, Role role) const {
    Caller caller = Identify(req);
    const bool user = role == Role::User;
    if (caller.role == Role::Anonymous) {
        throw Refusal{401, user ? "sign-in required" : "operator key required"};
    }
    if (caller.role != role) {
        throw Refusal{403, user ? "needs a user's ID token" : "operator only", Describe(caller)};
    }
    return caller;
}

// The path is parsed before the caller is looked at, so a malformed path gives 400 even without
// credentials. `who` is written only when every check has passed.
TreePath RouteContext::TreePathFor(const HttpRequest& req, Verb verb, Caller* who) const {
    std::string reason;
    const auto path = ParseTreePath(req.capture, &reason);
    if (!path) {
        throw Refusal{400, "invalid path: " + reason};
    }
    const Caller caller = Identify(req);
    if (caller.role == Role::Anonymous) {
        throw Refusal{401, "sign-in required"};
    }
    if (!Allowed(caller, verb, *path)) {
        throw Refusal{403, "no access to this path", Describe(caller)};
    }
    if (verb != Verb::Read && path->IsRoot()) {
        throw Refusal{400, "the root cannot be replaced or removed", Describe(caller)};
    }
    if (who) {
        *who = caller;
    }
    return *path;
}

void SendJson(HttpResponse& res, std::string body) {
    res.status = 200;
    res.contentType = "application/json";
    res.body = std::move(body);
}

JsonCheck CheckBody(const std::string& body) {
    const JsonCheck check = CheckJson(body);
    switch (check.verdict) {
    case JsonVerdict::Ok: return check;
    case JsonVerdict::TooDeep: throw Refusal{400, fmt::format("body nests deeper than {} levels", kMaxJsonDepth)};
    case JsonVerdict::NotJson: break;
    }
    throw Refusal{400, "body is not JSON text in UTF-8"};
}

// CheckBody runs first so that the nesting limit holds before Json::parse builds the whole value.
// An array or a bare number is valid JSON but still gets a 400 here.
Json ParseObjectBody(const HttpRequest& req) {
    if (!CheckBody(req.body).isObject) {
        throw Refusal{400, "body must be a JSON object"};
    }
    return Json::parse(req.body);
}

// An absent member and one of another type both give nullopt, so handlers answer the two cases
// with one refusal.
std::optional<std::string> StringMember(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

} // namespace OnlineService
