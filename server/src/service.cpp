#include "service.h"

#include "http/router.h"
#include "listener.h"
#include "routes/route_groups.h"

#include <httplib.h>

namespace OnlineService {

namespace {

HttpRequest FromLibrary(const httplib::Request& in) {
    HttpRequest out;
    out.method = in.method;
    out.path = in.path;
    if (const std::size_t mark = in.target.find('?'); mark != std::string::npos) {
        out.query = in.target.substr(mark + 1);
    }
    for (const auto& [name, value] : in.headers) {
        std::string lower = name;
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        out.headers.emplace_back(std::move(lower), value);
    }
    out.body = in.body;
    out.peer = in.remote_addr;
    return out;
}

void ToLibrary(HttpResponse& in, httplib::Response& out) {
    out.status = in.status;
    for (const auto& [name, value] : in.headers) {
        out.set_header(name, value);
    }
    if (in.stream) {
        std::string piece;
        while (in.stream(piece)) {
        }
        in.body += piece;
    }
    out.set_content(std::move(in.body), in.contentType.c_str());
}

} // namespace

struct Service::Impl {
    Settings settings;
    Store& store;
    TokenSigner signer;
    RouteContext context;
    Router router;
    Listener server;

    Impl(Settings s, Store& st) : settings(std::move(s)), store(st), signer(LoadSecret(st)), context(settings, store, signer) {
        const int threads = settings.threads;
        server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
        server.set_payload_max_length(settings.maxBody);
        server.set_tcp_nodelay(true);
        server.set_keep_alive_max_count(10000);
        server.set_read_timeout(10);
        server.set_write_timeout(10);
        AddAllRoutes(router, context);
        const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            HttpRequest request = FromLibrary(req);
            HttpResponse response;
            router.Dispatch(request, response);
            ToLibrary(response, res);
        };
        server.Get(".*", handler);
        server.Put(".*", handler);
        server.Post(".*", handler);
        server.Delete(".*", handler);
        server.Patch(".*", handler);
        server.Options(".*", handler);
        // What the library refuses itself (body too large, bad request line)
        // arrives here without a body.
        server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            const std::string_view reason = res.status == 413 ? "body too large"
                : res.status == 414                           ? "request URI too long"
                                                              : "bad request";
            HttpResponse error;
            SendError(error, {res.status, std::string(reason)});
            ToLibrary(error, res);
            return httplib::Server::HandlerResponse::Handled;
        }));
    }

    static std::string LoadSecret(Store& store) {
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
};

Service::Service(Settings settings, Store& store) : impl_(std::make_unique<Impl>(std::move(settings), store)) {}

Service::~Service() = default;

int Service::Bind() {
    const auto& s = impl_->settings;
    int port = -1;
    if (s.port == 0) {
        port = impl_->server.bind_to_any_port(s.address);
    } else if (impl_->server.bind_to_port(s.address, s.port)) {
        port = s.port;
    }
    if (port > 0) {
        impl_->server.WidenBacklog();
    }
    return port;
}

void Service::Run() { impl_->server.listen_after_bind(); }

void Service::Stop() { impl_->server.stop(); }

} // namespace OnlineService
