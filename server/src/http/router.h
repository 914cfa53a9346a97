// Routes a request to its handler, independent of the HTTP layer below.
//
// Adding a route group:
//   1. Write routes/<group>_routes.cpp with one function,
//        void Add<Group>Routes(Router& router, RouteContext& context);
//      that calls router.Add(method, pattern, handler) for each route.
//   2. Declare it in routes/route_groups.h and call it from AddAllRoutes in
//      routes/route_groups.cpp.
// A pattern is an exact path ("/push/poll") or holds one "*" that matches
// any rest of the path ("/*.json", "/store/*"); the match is in
// request.capture. Routes are tried in the order they were added.
//
// In a handler, use the helpers of routes/route_context.h:
//   context.Identify(req)              who calls (anonymous, user, operator)
//   context.Require(req, Role::User)   that caller, or 401/403
//   context.TreePathFor(req, verb)     a tree path the caller may use
//   ParseObjectBody(req), CheckBody()  the body as checked JSON
//   SendJson(res, text)                a 200 answer
// and refuse with `throw Refusal{status, reason}`: the router answers
// {"error": reason}, logs it without tokens, and adds WWW-Authenticate to a
// 401 and Retry-After when the refusal names one. A StorageError answers
// 503. Handlers run on worker threads and may block on storage.
//
// Every route of a method other than GET and HEAD passes the router's write
// check before its handler: a signed-in user who writes faster than the
// `user_write_rate` setting gets 429 with Retry-After (AddAllRoutes sets it
// up), so a new group's POST, PUT and DELETE routes are limited without a
// line of their own. A handler that stores per-user data also keeps to the
// user's byte quota (tree_routes.cpp and event_routes.cpp show how).
#pragma once

#include "http/http_message.h"

#include <functional>
#include <string>
#include <vector>

namespace OnlineService {

// Thrown by a handler to answer with an error.
struct Refusal {
    int status;
    std::string reason;
    std::string caller = {};  // for the log line; never a token
    int retryAfter = 0;       // seconds, for 429 and 503
};

using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;

class Router {
public:
    void Add(std::string method, const std::string& pattern, Handler handler);
    // Runs before every handler of a method other than GET and HEAD; it
    // refuses by throwing a Refusal.
    void SetWriteCheck(std::function<void(const HttpRequest&)> check);

    // Runs the route of `req` (setting req.capture), or answers 404 for an
    // unknown path and 405 with Allow for a known path and another method.
    void Dispatch(HttpRequest& req, HttpResponse& res) const;

private:
    struct Route {
        std::string method;
        std::string prefix; // the whole path when there is no "*"
        std::string suffix;
        bool wildcard = false;
        Handler handler;
    };

    static bool Matches(const Route& route, std::string_view path);

    std::vector<Route> routes_;
    std::function<void(const HttpRequest&)> writeCheck_;
};

// {"error": reason} with `status`, and the headers that status calls for.
void SendError(HttpResponse& res, const Refusal& refusal);

} // namespace OnlineService
