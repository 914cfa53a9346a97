/*
 * Picks the first added route whose pattern and method both fit a request and runs its handler,
 * turning refusals and exceptions into JSON error answers. Add and SetWriteCheck fill what
 * Dispatch reads; Dispatch hands the chosen handler to Run, which puts the write check in front of
 * it. Unmatched requests and failed handlers both end in SendError.
 */
#include "http/router.h"

#include "log.h"
#include "storage.h"

#include <nlohmann/json.hpp>

namespace OnlineService {

namespace {

void LogRefusal(const HttpRequest& req, const Refusal& refusal) {
    LogWarning("refused {} {} with {}: {}{}{}", Printable(req.method, 16), Printable(req.path), refusal.status, refusal.reason,
               refusal.caller.empty() ? "" : " - ", refusal.caller);
}

bool Writes(std::string_view method) { return method != "GET" && method != "HEAD"; }

void Run(const Handler& handler, const std::function<void(const HttpRequest&)>& writeCheck, HttpRequest& req,
         HttpResponse& res) {
    try {
        if (writeCheck && Writes(req.method)) {
            writeCheck(req);
        }
        handler(req, res);
        return;
    } catch (const Refusal& refusal) {
        LogRefusal(req, refusal);
        // Drops whatever the handler had already put in the answer, so no half-built body or
        // header goes out with the error.
        res = {};
        SendError(res, refusal);
        return;
    } catch (const StorageError& e) {
        // There is no return here: control leaves the try block and reaches the 503 at the end,
        // which asks for a retry after 1 second.
        LogError("{} {} failed in storage: {}", Printable(req.method, 16), Printable(req.path), e.what());
    } catch (const std::exception& e) {
        LogError("{} {} failed: {}", Printable(req.method, 16), Printable(req.path), e.what());
        res = {};
        SendError(res, {500, "internal error"});
        return;
    }
    res = {};
    SendError(res, {503, "storage unavailable", "", 1});
}

} // namespace

void Router::Add(std::string method, const std::string& pattern, Handler handler) {
    Route route{std::move(method), pattern, "", false, std::move(handler)};
    // Only the first star splits the pattern; a later one is a literal part of the suffix.
    if (const std::size_t star = pattern.find('*'); star != std::string::npos) {
        route.prefix = pattern.substr(0, star);
        route.suffix = pattern.substr(star + 1);
        route.wildcard = true;
    }
    routes_.push_back(std::move(route));
}

void Router::SetWriteCheck(std::function<void(const HttpRequest&)> check) { writeCheck_ = std::move(check); }

bool Router::Matches(const Route& route, std::string_view path) {
    if (!route.wildcard) {
        return path == route.prefix;
    }
    // The length test keeps prefix and suffix from overlapping: "/ab*b" must not match "/ab",
    // where the capture length in Dispatch would be 3 - 3 - 1 and wrap around.
    return path.size() >= route.prefix.size() + route.suffix.size() && path.starts_with(route.prefix) &&
        path.ends_with(route.suffix);
}

void Router::Dispatch(HttpRequest& req, HttpResponse& res) const {
    std::string allow;
    for (const Route& route : routes_) {
        if (!Matches(route, req.path)) {
            continue;
        }
        if (route.method == req.method) {
            if (route.wildcard) {
                req.capture = req.path.substr(route.prefix.size(), req.path.size() - route.prefix.size() - route.suffix.size());
            }
            Run(route.handler, writeCheck_, req, res);
            return;
        }
        // A method already listed is skipped. With GET and POST routes on the path, added in that
        // order, a DELETE gets "GET, HEAD, POST".
        if (allow.find(route.method) == std::string::npos) {
            allow += (allow.empty() ? "" : ", ") + route.method;
            if (route.method == "GET") {
                allow += ", HEAD";
            }
        }
    }
    const Refusal refusal = allow.empty() ? Refusal{404, "no such route"} : Refusal{405, "method not allowed on this route"};
    LogRefusal(req, refusal);
    SendError(res, refusal);
    if (!allow.empty()) {
        res.SetHeader("Allow", allow);
    }
}

void SendError(HttpResponse& res, const Refusal& refusal) {
    res.status = refusal.status;
    res.contentType = "application/json";
    res.body = nlohmann::json{{"error", refusal.reason}}.dump();
    res.stream = nullptr;
    if (refusal.status == 401) {
        res.SetHeader("WWW-Authenticate", "Bearer realm=\"wordlace\"");
    }
    if (refusal.retryAfter > 0) {
        res.SetHeader("Retry-After", std::to_string(refusal.retryAfter));
    }
}

} // namespace OnlineService
