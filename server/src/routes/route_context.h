// What every route group works with: the settings, the store, the token
// signer, and the checks of who calls and what they send.
#pragma once

#include "access.h"
#include "http/metrics.h"
#include "http/router.h"
#include "json_check.h"
#include "rate_limit.h"
#include "revocations.h"
#include "settings.h"
#include "storage.h"
#include "tokens.h"
#include "tree_path.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace OnlineService {

using Json = nlohmann::ordered_json;

class RouteContext {
public:
    RouteContext(const Settings& settings, Store& store, const TokenSigner& signer, Metrics& metrics, Revocations& revocations);

    // The caller's credentials, checked: 401 for a bad token or key.
    Caller Identify(const HttpRequest& req) const;
    // The caller when it has `role`: 401 without credentials, 403 with others.
    Caller Require(const HttpRequest& req, Role role) const;
    // req.capture as a tree path that the caller may use with `verb`:
    // 400 for a bad path, 401/403 for a caller without access. The caller
    // goes to *caller when given.
    TreePath TreePathFor(const HttpRequest& req, Verb verb, Caller* caller = nullptr) const;

    // The router's write check: 429 with Retry-After when a signed-in user
    // writes faster than the setting. Anyone else passes (the operator is
    // not limited; a bad token is the route's to refuse).
    void LimitWrites(const HttpRequest& req);
    // The 413 for a user who would keep more than the `user_quota` setting.
    Refusal OverQuota(const Caller& caller) const;
    // 429 with Retry-After when one client address signs up too often.
    void LimitSignUps(const HttpRequest& req);

    const Settings& settings;
    Store& store;
    const TokenSigner& signer;
    Metrics& metrics;
    Revocations& revocations;

private:
    RateLimiter userWrites_;
    RateLimiter signUps_;
};

// Milliseconds of a steady clock, for rate limits.
std::int64_t SteadyMs();

std::int64_t Now();
// "anonymous", "user <uid>", "operator": for log lines.
std::string Describe(const Caller& caller);

void SendJson(HttpResponse& res, std::string body);
// A sign-in answer: {"uid", "token", "refresh", "expires_in"}.
void SendAuth(const RouteContext& context, HttpResponse& res, const std::string& uid, const std::string& refresh);

// Checks a body for storage; 400 for what is not JSON or nests too deep.
JsonCheck CheckBody(const std::string& body);
// The body as a JSON object, or 400.
Json ParseObjectBody(const HttpRequest& req);
std::optional<std::string> StringMember(const Json& object, const char* name);

} // namespace OnlineService
