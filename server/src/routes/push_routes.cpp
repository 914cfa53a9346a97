// Push notifications kept for clients to poll: register, subscribe to a
// topic, poll; the operator sends to a topic or one user.
#include "routes/route_groups.h"

#include <charconv>

namespace OnlineService {

namespace {

// Most notifications in one poll answer. A client with more waiting gets the rest by polling again
// with "last" as its next `after`.
constexpr int kPollLimit = 100;
constexpr std::string_view kTopicPrefix = "/topics/";
// Lock name for push sends and subscriptions; never a tree path.
const std::string kPushLock = "#push";

bool IsTopic(std::string_view to) {
    // The prefix test comes first, so substr starts within the text. For "/topics/news" the
    // segment checked is "news".
    return to.starts_with(kTopicPrefix) && IsValidSegment(to.substr(kTopicPrefix.size()));
}

// A missing parameter means 0, the start. The number must fill the whole text and fit in 64 bits,
// so "12x", "+5", "-1" and an overflowing value are all refused with 400.
std::int64_t AfterParam(const HttpRequest& req, const Caller& caller) {
    std::int64_t after = 0;
    if (const auto text = req.Param("after")) {
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), after);
        if (error != std::errc() || end != text->data() + text->size() || after < 0) {
            throw Refusal{400, "after must be a notification id", Describe(caller)};
        }
    }
    return after;
}

} // namespace

void AddPushRoutes(Router& router, RouteContext& context) {
    router.Add("POST", "/push/register", [&context](const HttpRequest& req, HttpResponse& res) {
        const Caller caller = context.Require(req, Role::User);
        const std::string registration = RandomId(24);
        context.store.Write({}, [&](StoreTxn& txn) { txn.SetRegistration(caller.uid, registration, Now()); });
        SendJson(res, Json{{"registration", registration}}.dump());
    });
    router.Add("POST", "/push/subscribe", [&context](const HttpRequest& req, HttpResponse& res) {
        const Caller caller = context.Require(req, Role::User);
        const auto topic = StringMember(ParseObjectBody(req), "topic");
        if (!topic || !IsTopic(*topic)) {
            throw Refusal{400, R"(expected {"topic": "/topics/<name>"})", Describe(caller)};
        }
        // The subscription records the last notification id as its starting point. Sends take the
        // same lock, so none can be inserted between reading that id and storing it.
        context.store.Write({kPushLock}, [&](StoreTxn& txn) { txn.Subscribe(caller.uid, *topic, txn.LastNotificationId()); });
        SendJson(res, Json{{"topic", *topic}}.dump());
    });
    router.Add("GET", "/push/poll", [&context](const HttpRequest& req, HttpResponse& res) {
        const Caller caller = context.Require(req, Role::User);
        std::int64_t after = AfterParam(req, caller);
        std::vector<Notification> found;
        context.store.Read([&](StoreTxn& txn) { found = txn.NotificationsFor(caller.uid, after, kPollLimit); });
        Json list = Json::array();
        for (const auto& n : found) {
            // The payload is stored as text and parsed again here, so it goes out as a nested
            // object and not as a quoted string. An empty topic marks a notification sent to one
            // user, shown as coming from "operator".
            list.push_back({{"id", n.id}, {"from", n.topic.empty() ? "operator" : n.topic}, {"sent", n.sent},
                            {"notification", Json::parse(n.payload)}});
            // Ends as the id of the last one listed, which relies on NotificationsFor answering in
            // rising id order. With `after` 40 and ids 41 and 45 found, "last" is 45; with nothing
            // found it stays 40, so the client keeps its place.
            after = n.id;
        }
        SendJson(res, Json{{"notifications", std::move(list)}, {"last", after}}.dump());
    });
    router.Add("POST", "/push/send", [&context](const HttpRequest& req, HttpResponse& res) {
        context.Require(req, Role::Operator);
        const Json body = ParseObjectBody(req);
        const auto to = StringMember(body, "to");
        const auto title = StringMember(body, "title");
        const auto text = StringMember(body, "body");
        const auto data = body.find("data");
        if (!to || !(IsTopic(*to) || IsValidSegment(*to)) || !title || !text || (data != body.end() && !data->is_object())) {
            throw Refusal{400, R"(expected {"to": "/topics/<name>" or a uid, "title": "...", "body": "...", "data": {...}})",
                          "operator"};
        }
        Json payload{{"title", *title}, {"body", *text}};
        if (data != body.end()) {
            payload["data"] = *data;
        }
        const bool toTopic = IsTopic(*to);
        std::int64_t id = 0;
        context.store.Write({kPushLock}, [&](StoreTxn& txn) {
            // Exactly one of topic and uid is filled in, and the other is left empty. The poll
            // handler relies on this to tell the two kinds apart.
            id = txn.InsertNotification(toTopic ? *to : "", toTopic ? "" : *to, payload.dump(), Now());
        });
        SendJson(res, Json{{"id", id}}.dump());
    });
}

} // namespace OnlineService
