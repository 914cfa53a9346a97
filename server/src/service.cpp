/*
 * Builds the HTTP service from settings and a store: Impl creates the parts, registers the routes
 * and hands each request from the server to the router. Service only forwards to Impl.
 */
#include "service.h"

#include "http/access_log.h"
#include "http/http_server.h"
#include "http/metrics.h"
#include "http/router.h"
#include "routes/route_groups.h"

namespace OnlineService {

namespace {

// Timeouts are set in seconds but the server takes milliseconds: a headTimeout of 10 becomes
// 10000.
ServerOptions OptionsFrom(const Settings& s) {
    ServerOptions options;
    options.address = s.address;
    options.port = s.port;
    options.threads = s.threads;
    options.maxConnections = static_cast<std::size_t>(s.maxConnections);
    options.maxConnectionsPerAddress = static_cast<std::size_t>(s.maxConnectionsPerAddress);
    options.headTimeoutMs = s.headTimeout * 1000;
    options.bodyTimeoutMs = s.bodyTimeout * 1000;
    options.idleTimeoutMs = s.idleTimeout * 1000;
    options.limits.maxBody = s.maxBody;
    return options;
}

// Inserts a fresh secret only if none is stored, then reads back whichever is there, so a restart
// keeps the old one and tokens signed with it still verify.
std::string LoadSecret(Store& store) {
    std::string secret;
    store.Write({"#meta"}, [&](StoreTxn& txn) {
        txn.InsertMetaIfAbsent("token_secret", RandomId(32));
        secret = txn.Meta("token_secret").value_or("");
    });
    if (secret.size() < 32) {
        throw StorageError("the stored token secret is damaged");
    }
    return secret;
}

} // namespace

// Member order matters: later members are built from references to earlier ones, and the server,
// declared last, is destroyed first.
struct Service::Impl {
    Settings settings;
    TokenSigner signer;
    Revocations revocations;
    Metrics metrics;
    AccessLog accessLog;
    RouteContext context;
    Router router;
    HttpServer server;

    Impl(Settings s, Store& store)
        : settings(std::move(s)), signer(LoadSecret(store)), revocations(store), accessLog(settings.accessLog),
          context(settings, store, signer, metrics, revocations),
          server(OptionsFrom(settings), [this](HttpRequest& req, HttpResponse& res) { router.Dispatch(req, res); }, metrics,
                 accessLog) {
        AddAllRoutes(router, context);
    }
};

Service::Service(Settings settings, Store& store) : impl_(std::make_unique<Impl>(std::move(settings), store)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
Service::~Service() = default;

int Service::Bind() { return impl_->server.Bind(); }

void Service::Run() { impl_->server.Run(); }

void Service::Stop() { impl_->server.Stop(); }

} // namespace OnlineService
