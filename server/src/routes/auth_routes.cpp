// POST /auth/anonymous: a new user. POST /auth/refresh: a new ID token.
#include "routes/route_groups.h"

namespace OnlineService {

namespace {

void SendAuth(const RouteContext& context, HttpResponse& res, const std::string& uid, const std::string& refresh) {
    const int lifetime = context.settings.tokenLifetime;
    SendJson(res, Json{{"uid", uid}, {"token", context.signer.Issue(uid, Now() + lifetime)}, {"refresh", refresh},
                       {"expires_in", lifetime}}
                      .dump());
}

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
        std::optional<std::string> uid;
        context.store.Read([&](StoreTxn& txn) { uid = txn.AccountByRefresh(Sha256Hex(*refresh)); });
        if (!uid) {
            throw Refusal{401, "unknown refresh token"};
        }
        SendAuth(context, res, *uid, *refresh);
    });
}

} // namespace OnlineService
