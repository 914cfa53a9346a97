// Analytics events from the game: POST /events stores a signed-in user's
// batch under that user, within the user's write rate and quota;
// GET /events/counts gives the operator the number of events per day and name.
#include "routes/route_groups.h"

#include <cctype>

namespace OnlineService {

namespace {

constexpr std::size_t kMaxBatch = 500;
constexpr std::size_t kMaxName = 128;
constexpr std::size_t kMaxParameters = 4096;

bool IsEventName(std::string_view name) {
    if (name.empty() || name.size() > kMaxName) {
        return false;
    }
    for (const unsigned char c : name) {
        if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

// "YYYY-MM-DDTHH:MM:SS", the game's local time; its day is what is counted.
bool IsLocalTime(std::string_view time) {
    static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
    if (time.size() != kShape.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const bool ok = kShape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(time[i])) != 0 : time[i] == kShape[i];
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::vector<StoredEvent> EventsOf(const Json& body, const Caller& caller) {
    const auto events = body.find("events");
    if (events == body.end() || !events->is_array() || events->empty() || events->size() > kMaxBatch) {
        throw Refusal{400, R"(expected {"events": [1 to 500 events]})", Describe(caller)};
    }
    std::vector<StoredEvent> out;
    for (const Json& event : *events) {
        const auto name = event.is_object() ? StringMember(event, "name") : std::nullopt;
        const auto time = event.is_object() ? StringMember(event, "time") : std::nullopt;
        const auto parameters = event.is_object() ? event.find("parameters") : event.end();
        if (!name || !IsEventName(*name) || !time || !IsLocalTime(*time) ||
            (parameters != event.end() && !parameters->is_object())) {
            throw Refusal{400, R"(an event is {"name": "...", "time": "YYYY-MM-DDTHH:MM:SS", "parameters": {...}})",
                          Describe(caller)};
        }
        // A user writes only their own events.
        if (const auto it = event.find("user"); it != event.end() && !(it->is_string() && *it == caller.uid)) {
            throw Refusal{403, "events of another user", Describe(caller)};
        }
        std::string values = parameters == event.end() ? "{}" : parameters->dump();
        if (values.size() > kMaxParameters) {
            throw Refusal{400, "event parameters too large", Describe(caller)};
        }
        out.push_back({caller.uid, *name, time->substr(0, 10), *time, std::move(values)});
    }
    return out;
}

} // namespace

void AddEventRoutes(Router& router, RouteContext& context) {
    router.Add("POST", "/events", [&context](const HttpRequest& req, HttpResponse& res) {
        const Caller caller = context.Require(req, Role::User);
        const std::vector<StoredEvent> events = EventsOf(ParseObjectBody(req), caller);
        const std::int64_t received = Now();
        // A user's events have an allowance of their own, as large as the
        // tree's, so analytics never take a player's room for their data.
        // Two uploads of one user take turns, so both cannot slip past it.
        const auto quota = static_cast<std::int64_t>(context.settings.userQuota);
        context.store.Write({"#events/" + caller.uid}, [&](StoreTxn& txn) {
            for (const StoredEvent& event : events) {
                txn.InsertEvent(event, received);
            }
            if (txn.EventBytes(caller.uid) > quota) {
                throw context.OverQuota(caller);
            }
        });
        SendJson(res, Json{{"stored", events.size()}}.dump());
    });
    router.Add("GET", "/events/counts", [&context](const HttpRequest& req, HttpResponse& res) {
        context.Require(req, Role::Operator);
        std::vector<EventCount> counts;
        context.store.Read([&](StoreTxn& txn) { counts = txn.CountEvents(); });
        Json list = Json::array();
        for (const EventCount& c : counts) {
            list.push_back({{"day", c.day}, {"name", c.name}, {"count", c.count}});
        }
        SendJson(res, Json{{"counts", std::move(list)}}.dump());
    });
}

} // namespace OnlineService
