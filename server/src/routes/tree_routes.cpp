// GET|PUT|DELETE /<path>.json: the JSON tree (who may do what: access.h).
#include "routes/route_groups.h"

#include "tree_store.h"

namespace OnlineService {

namespace {

constexpr std::size_t kStreamAbove = 64 * 1024;
constexpr std::size_t kStreamPiece = 64 * 1024;

} // namespace

void AddTreeRoutes(Router& router, RouteContext& context) {
    // No other route ends in ".json".
    router.Add("GET", "/*.json", [&context](const HttpRequest& req, HttpResponse& res) {
        const TreePath path = context.TreePathFor(req, Verb::Read);
        std::shared_ptr<TreeAnswer> answer;
        context.store.Read([&](StoreTxn& txn) { answer = ReadTreeAnswer(txn, path); });
        if (answer->Size() <= kStreamAbove) {
            SendJson(res, answer->Text());
            return;
        }
        // Large answers leave piece by piece from the loaded documents.
        res.stream = [answer](std::string& out) { return answer->Next(out, kStreamPiece); };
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
