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
        Caller caller;
        const TreePath path = context.TreePathFor(req, Verb::Write, &caller);
        std::optional<std::string> raw;
        if (!CheckBody(req.body).isNull) {
            raw = req.body;
        }
        const std::size_t quota = context.settings.userQuota;
        const bool counted = caller.role == Role::User && raw;
        if (counted && raw->size() > quota) {
            throw context.OverQuota(caller);
        }
        // A user's own record replaced whole is all that user keeps, so it
        // needs no count; below it, the subtree is counted after the write.
        const bool whole = !counted || path.segments.size() == 2;
        if (raw && whole && context.store.ReplaceDocument(path.text, *raw)) {
            SendJson(res, *raw);
            return;
        }
        const std::string userRoot = counted ? path.segments[0] + "/" + path.segments[1] : "";
        context.store.Write({path.text}, [&](StoreTxn& txn) {
            WriteTree(txn, path, raw);
            if (!whole && txn.SubtreeBytes(userRoot) > static_cast<std::int64_t>(quota)) {
                throw context.OverQuota(caller);
            }
        });
        SendJson(res, raw ? *raw : "null");
    });
    router.Add("DELETE", "/*.json", [&context](const HttpRequest& req, HttpResponse& res) {
        const TreePath path = context.TreePathFor(req, Verb::Remove);
        context.store.Write({path.text}, [&](StoreTxn& txn) { WriteTree(txn, path, std::nullopt); });
        SendJson(res, "null");
    });
}

} // namespace OnlineService
