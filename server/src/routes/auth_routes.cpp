// POST /auth/anonymous: a new user. POST /auth/refresh: a new ID token.
#include "routes/route_groups.h"

namespace OnlineService {

namespace {

// Seconds the refresh token just replaced still works.
constexpr std::int64_t kRefreshGrace = 120;

} // namespace

void AddAuthRoutes(Router& router, RouteContext& context) {
    router.Add("POST", "/auth/anonymous", [&context](const HttpRequest& req, HttpResponse& res) {
        context.LimitSignUps(req);
        const std::string uid = RandomId(16);
        const std::string refresh = RandomId(32);
        context.store.Write({}, [&](StoreTxn& txn) { txn.InsertAccount(uid, Sha256Hex(refresh), Now()); });
        SendAuth(context, res, uid, refresh);
    });
    router.Add("POST", "/auth/refresh", [&context](const HttpRequest& req, HttpResponse& res) {
        const auto refresh = StringMember(ParseObjectBody(req), "refresh");
        if (!refresh) {
            throw Refusal{400, R"(expected {"refresh": "..."})"};
        }
        // Each refresh token works once: the answer carries the next one.
        // The one just replaced still works for a short while, so a client
        // whose answer was lost can retry and keep its account.
        const std::string hash = Sha256Hex(*refresh);
        const std::int64_t now = Now();
        const std::string next = RandomId(32);
        std::optional<RefreshMatch> match;
        bool expired = false;
        context.store.Write({}, [&](StoreTxn& txn) {
            match = txn.FindRefresh(hash, now);
            expired = match && now - match->used > context.settings.refreshLifetime;
            if (match && !expired) {
                const bool retried = match->graceUntil > 0;
                txn.RotateRefresh(match->uid, Sha256Hex(next), hash, retried ? match->graceUntil : now + kRefreshGrace, now);
            }
        });
        if (!match) {
            throw Refusal{401, "unknown refresh token"};
        }
        if (expired) {
            throw Refusal{401, "refresh token expired", "user " + match->uid};
        }
        SendAuth(context, res, match->uid, next);
    });
}

} // namespace OnlineService
