#include "routes/route_context.h"

#include <fmt/format.h>

#include <ctime>

namespace OnlineService {

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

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
        return {};
    }
    if (header.starts_with("Bearer ")) {
        const auto uid = signer.Verify(header.substr(7), Now());
        if (!uid) {
            throw Refusal{401, "invalid or expired ID token"};
        }
        return {Role::User, *uid};
    }
    if (header.starts_with("Operator ")) {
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
    const Caller caller = Identify(req);
    const bool user = role == Role::User;
    if (caller.role == Role::Anonymous) {
        throw Refusal{401, user ? "sign-in required" : "operator key required"};
    }
    if (caller.role != role) {
        throw Refusal{403, user ? "needs a user's ID token" : "operator only", Describe(caller)};
    }
    return caller;
}

TreePath RouteContext::TreePathFor(const HttpRequest& req, Verb verb) const {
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

Json ParseObjectBody(const HttpRequest& req) {
    if (!CheckBody(req.body).isObject) {
        throw Refusal{400, "body must be a JSON object"};
    }
    return Json::parse(req.body);
}

std::optional<std::string> StringMember(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

} // namespace OnlineService
