// The service's own routes: GET /health for anyone; the operator's
// GET /metrics, POST /admin/revoke of a user's tokens and POST
// /admin/broadcast of one message to every user.
#include "routes/route_groups.h"

#include "log.h"
#include "tree_store.h"

namespace OnlineService {

namespace {

// Users handled per round of Broadcast. With 1,200 accounts the rounds write 500, 500 and 200
// users, and a fourth read that finds nobody ends the loop.
constexpr int kBroadcastPage = 500;

void Broadcast(RouteContext& context, const HttpRequest& req, HttpResponse& res) {
    context.Require(req, Role::Operator);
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
        // The last uid of one page is the cursor for the next, so the loop moves on only if
        // AccountsAfter answers uids beyond `after` in a steady order.
        context.store.Read([&](StoreTxn& txn) { uids = txn.AccountsAfter(after, kBroadcastPage); });
        if (uids.empty()) {
            break;
        }
        std::vector<std::string> locks;
        locks.reserve(uids.size());
        for (const auto& uid : uids) {
            locks.push_back("messages/" + uid);
        }
        // Each page is a write of its own. If a later page fails, the earlier pages keep the
        // message and no answer with a count is sent. Sending again with the same id addresses the
        // same paths, messages/<uid>/<id>, so it does not add a second entry for users already
        // reached.
        context.store.Write(locks, [&](StoreTxn& txn) {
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

} // namespace

void AddAdminRoutes(Router& router, RouteContext& context) {
    router.Add("GET", "/health", [&context](const HttpRequest&, HttpResponse& res) {
        // The value is dropped. The read itself is the check: an exception from the store leaves
        // the handler before the ok answer is set.
        context.store.Read([](StoreTxn& txn) { txn.Meta("token_secret"); });
        SendJson(res, R"({"status":"ok"})");
    });
    // Prometheus text format; scrapers send the operator key as their
    // Authorization header.
    router.Add("GET", "/metrics", [&context](const HttpRequest& req, HttpResponse& res) {
        context.Require(req, Role::Operator);
        std::int64_t storeBytes = 0;
        context.store.Read([&](StoreTxn& txn) { storeBytes = txn.SizeBytes(); });
        res.contentType = "text/plain; version=0.0.4";
        res.body = context.metrics.Render(storeBytes);
    });
    // Ends a user's sessions: refresh tokens stop working at once, ID tokens
    // within seconds on every process.
    router.Add("POST", "/admin/revoke", [&context](const HttpRequest& req, HttpResponse& res) {
        context.Require(req, Role::Operator);
        const auto uid = StringMember(ParseObjectBody(req), "uid");
        if (!uid || !IsValidSegment(*uid)) {
            throw Refusal{400, R"(expected {"uid": "..."})", "operator"};
        }
        const std::int64_t now = Now();
        bool found = false;
        // The store decides whether the user exists, so an unknown uid ends in 404 before Note is
        // called. Both calls get the same `now`, which keeps the stored time and the noted time
        // equal.
        context.store.Write({}, [&](StoreTxn& txn) { found = txn.RevokeAccount(*uid, now); });
        if (!found) {
            throw Refusal{404, "no such user", "operator"};
        }
        context.revocations.Note(*uid, now);
        LogInfo("revoked the tokens of user {}", *uid);
        SendJson(res, Json{{"revoked", *uid}}.dump());
    });
    router.Add("POST", "/admin/broadcast",
               [&context](const HttpRequest& req, HttpResponse& res) { Broadcast(context, req, res); });
}

} // namespace OnlineService
