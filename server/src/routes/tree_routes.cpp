// GET|PUT|DELETE /<path>.json: the JSON tree (who may do what: access.h).
#include "routes/route_groups.h"

#include "tree_store.h"

namespace OnlineService {

void AddTreeRoutes(Router& router, RouteContext& context) {
    // No other route ends in ".json".
    router.Add("GET", "/*.json", [&context](const HttpRequest& req, HttpResponse& res) {
        const TreePath path = context.TreePathFor(req, Verb::Read);
        std::string out;
        context.store.Read([&](StoreTxn& txn) { out = ReadTree(txn, path); });
        SendJson(res, std::move(out));
    });
    router.Add("PUT", "/*.json", [&context](const HttpRequest& req, HttpResponse& res) {
        const TreePath path = context.TreePathFor(req, Verb::Write);
        std::optional<std::string> raw;
        if (!CheckBody(req.body).isNull) {
            raw = req.body;
        }
        context.store.Write({path.text}, [&](StoreTxn& txn) { WriteTree(txn, path, raw); });
        SendJson(res, raw ? *raw : "null");
    });
    router.Add("DELETE", "/*.json", [&context](const HttpRequest& req, HttpResponse& res) {
        const TreePath path = context.TreePathFor(req, Verb::Remove);
        context.store.Write({path.text}, [&](StoreTxn& txn) { WriteTree(txn, path, std::nullopt); });
        SendJson(res, "null");
    });
}

} // namespace OnlineService
