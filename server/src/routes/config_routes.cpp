// GET /config: remote configuration for anyone. PUT /config: the operator
// sets or (with null) removes values.
#include "routes/route_groups.h"

#include "tree_store.h"

namespace OnlineService {

namespace {

TreePath ConfigPath() { return *ParseTreePath("config", nullptr); }

// ReadTree's text "null" stands for no configuration; clients get an empty object instead, so they
// can look up names without a special case.
void SendConfig(HttpResponse& res, const std::string& stored) { SendJson(res, stored == "null" ? "{}" : stored); }

} // namespace

void AddConfigRoutes(Router& router, RouteContext& context) {
    router.Add("GET", "/config", [&context](const HttpRequest&, HttpResponse& res) {
        std::string out;
        context.store.Read([&](StoreTxn& txn) { out = ReadTree(txn, ConfigPath()); });
        SendConfig(res, out);
    });
    router.Add("PUT", "/config", [&context](const HttpRequest& req, HttpResponse& res) {
        context.Require(req, Role::Operator);
        const Json values = ParseObjectBody(req);
        // The whole body is checked before the write starts, so one bad entry refuses the request
        // and no value changes.
        for (const auto& [name, value] : values.items()) {
            if (!IsValidSegment(name) || !(value.is_string() || value.is_null())) {
                throw Refusal{400, "config values are {\"NAME\": \"text\" or null}, names of A-Z a-z 0-9 _ -", "operator"};
            }
        }
        std::string out;
        context.store.Write({"config"}, [&](StoreTxn& txn) {
            for (const auto& [name, value] : values.items()) {
                // The value is stored as JSON text, quotes included. {"A": "x", "B": null} writes
                // "x" at config/A and removes config/B; names missing from the body are left
                // alone.
                WriteTree(txn, ConfigPath().Child(name), value.is_null() ? std::nullopt : std::optional(value.dump()));
            }
            // Read inside the same write, so the answer shows the configuration with these changes
            // in it.
            out = ReadTree(txn, ConfigPath());
        });
        SendConfig(res, out);
    });
}

} // namespace OnlineService
