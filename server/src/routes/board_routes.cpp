// The boards and achievements of the game services. A signed-in player posts
// each stage they clear (POST /board/clears, once per stage, with its solve
// time); GET /board/week and /board/all answer the top 50 by stages cleared,
// then least total time, and the caller's own line and rank. The week is the
// service's UTC ISO week when the clear arrived, so a client's clock cannot
// move it. GET/PUT /board/name read and set the caller's display name, checked
// against the topic word lists; GET/POST /achievements keep the caller's
// achievements. Every write names only the caller's own entries.
#include "routes/route_groups.h"

#include "display_names.h"
#include "log.h"

#include <fmt/format.h>

#include <charconv>
#include <ctime>
#include <memory>

namespace OnlineService {

namespace {

constexpr int kTop = 50;
constexpr std::int64_t kMaxSolveSeconds = 86400;
// Upper end of the stage number for each grid size, so "5x5_250" passes IsStage and "5x5_251" does
// not.
constexpr int kStagesPerSize = 250;
constexpr std::size_t kMaxAchievementId = 64;
constexpr std::int64_t kMaxAchievementSteps = 10000;
// Cap on different achievement ids per user. It is tested only when an id is new to that user.
constexpr std::size_t kMaxAchievements = 64;

// "2026-W52" for a UTC time.
std::string IsoWeek(std::int64_t now) {
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[16];
    // %G is the year that owns the ISO week and must stay paired with %V. A Monday 30 December
    // already lies in W01 of the next year, and %Y would label it with the old one.
    std::strftime(text, sizeof text, "%G-W%V", &utc);
    return text;
}

// Accepts a number only if it fills the whole text. The test for a leading '0' refuses "0" and
// "012", so a stage has one spelling and cannot be posted again under another. A minus sign does
// get through here; IsStage refuses negative values by its own ranges.
bool ParseNumber(std::string_view text, int& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() && text.front() != '0';
}

// "5x5_12": a grid size of the game and a stage of its season.
bool IsStage(std::string_view stage) {
    const auto cross = stage.find('x');
    const auto bar = stage.find('_');
    // The bar must come after the cross, or the length bar - cross - 1 below would wrap around to
    // a huge unsigned value. For "5x5_12" cross is 1 and bar is 3, which gives the pieces "5", "5"
    // and "12".
    if (cross == std::string_view::npos || bar == std::string_view::npos || bar < cross) {
        return false;
    }
    int across = 0, down = 0, number = 0;
    if (!ParseNumber(stage.substr(0, cross), across) || !ParseNumber(stage.substr(cross + 1, bar - cross - 1), down) ||
        !ParseNumber(stage.substr(bar + 1), number)) {
        return false;
    }
    // Only square grids of the listed sizes count, so "5x7_1" and "6x6_1" are both refused
    // although they parse.
    const bool size = across == down && (across == 5 || across == 7 || across == 9 || across == 10 || across == 11);
    return size && number >= 1 && number <= kStagesPerSize;
}

bool IsAchievementId(std::string_view id) {
    if (id.empty() || id.size() > kMaxAchievementId) {
        return false;
    }
    // The ranges are spelled out so that the result does not depend on the locale, as std::isalnum
    // would.
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// A member that names a user must name the caller.
void OnlyOwn(const Json& body, const Caller& caller) {
    // A body without "user" passes. One that is present but not a string is refused like a foreign
    // uid, with 403.
    if (const auto it = body.find("user"); it != body.end() && !(it->is_string() && *it == caller.uid)) {
        throw Refusal{403, "entries of another user", Describe(caller)};
    }
}

// Reads an integer member within low and high, both included. A fallback stands in only for an
// absent member: null, "5" or 5.0 is still a 400. The fallback itself is not checked against the
// range.
std::int64_t WholeMember(const Json& body, const char* name, std::int64_t low, std::int64_t high,
                         std::optional<std::int64_t> fallback = std::nullopt) {
    const auto it = body.find(name);
    if (it == body.end() && fallback) {
        return *fallback;
    }
    // The type is tested before get, which would otherwise throw on text. An unsigned value too
    // large for int64 turns negative in the conversion and so fails a low bound of 0 or 1, the
    // ones used here.
    if (it == body.end() || !it->is_number_integer() || it->get<std::int64_t>() < low || it->get<std::int64_t>() > high) {
        throw Refusal{400, fmt::format("{} must be a whole number from {} to {}", name, low, high)};
    }
    return it->get<std::int64_t>();
}

// The fallback name is made from the uid, so a row needs its uid set before it comes here.
std::string NameOf(const BoardRow& row) { return row.name.empty() ? DefaultDisplayName(row.uid) : row.name; }

// `week` selects the rows, while `board` is only the label put in the answer. The answer's own
// "week" is the current week on both boards. An operator gets the same top list but no "you"
// object.
Json BoardAnswer(RouteContext& context, const Caller& caller, const char* board, const std::string& week) {
    std::vector<BoardRow> top;
    BoardRow own;
    std::int64_t ahead = 0;
    const bool player = caller.role == Role::User;
    // The top list, the caller's row and the count of users ahead come from one Read, so they are
    // taken in the same transaction. UsersAhead is skipped for a player without clears, who has no
    // rank.
    context.store.Read([&](StoreTxn& txn) {
        top = txn.TopOfBoard(week, kTop);
        if (player) {
            own = txn.BoardRowOf(week, caller.uid);
            ahead = own.cleared > 0 ? txn.UsersAhead(week, own) : 0;
        }
    });
    Json rows = Json::array();
    std::int64_t rank = 0;
    for (std::size_t i = 0; i < top.size(); ++i) {
        // Equal lines share the rank of the first of them.
        if (i == 0 || top[i].cleared != top[i - 1].cleared || top[i].seconds != top[i - 1].seconds) {
            rank = static_cast<std::int64_t>(i) + 1;
        }
        // The row marks the caller's line with "you" and carries no uid member, so other players
        // appear by name only.
        rows.push_back({{"rank", rank}, {"name", NameOf(top[i])}, {"cleared", top[i].cleared},
                        {"seconds", top[i].seconds}, {"you", player && top[i].uid == caller.uid}});
    }
    Json answer{{"board", board}, {"week", IsoWeek(Now())}, {"top", std::move(rows)}};
    if (player) {
        // NameOf may need the uid for the default name, so it is set here whatever BoardRowOf
        // filled in.
        own.uid = caller.uid;
        // No clears gives a null rank rather than a last place. Otherwise 0 users ahead is rank 1.
        answer["you"] = {{"rank", own.cleared > 0 ? Json(ahead + 1) : Json(nullptr)},
                         {"name", NameOf(own)},
                         {"cleared", own.cleared},
                         {"seconds", own.seconds}};
    }
    return answer;
}

// Lets in users and the operator, unlike Require, which accepts exactly one role. The boards need
// this because both may read them.
Caller Reader(RouteContext& context, const HttpRequest& req) {
    const Caller caller = context.Identify(req);
    if (caller.role == Role::Anonymous) {
        throw Refusal{401, "sign in first"};
    }
    return caller;
}

} // namespace

void AddBoardRoutes(Router& router, RouteContext& context) {
    std::string error;
    // The word lists are loaded once, when the routes are added, so later changes to the files
    // have no effect on this filter. The handler of PUT /board/name holds a copy of the shared
    // pointer, which keeps the filter alive after this function returns.
    auto names = std::make_shared<const NameFilter>(NameFilter::Load(context.settings.sensitiveDir, &error));
    if (names->Ready()) {
        LogInfo("display names are checked against {} listed words", names->Size());
    } else {
        LogError("display names cannot be checked ({}); players keep their default names", error);
    }

    router.Add("POST", "/board/clears", [&context](const HttpRequest& req, HttpResponse& res) {
        const Caller caller = context.Require(req, Role::User);
        const Json body = ParseObjectBody(req);
        OnlyOwn(body, caller);
        const auto stage = StringMember(body, "stage");
        if (!stage || !IsStage(*stage)) {
            throw Refusal{400, R"(expected {"stage": "5x5_12", "seconds": 1 to 86400})", Describe(caller)};
        }
        const std::int64_t seconds = WholeMember(body, "seconds", 1, kMaxSolveSeconds);
        // One reading of the clock gives both the week and the stored time, so a clear that
        // arrives at the turn of the week cannot have the two disagree.
        const std::int64_t now = Now();
        const BoardClear clear{caller.uid, *stage, IsoWeek(now), seconds, now};
        bool stored = false;
        // A clear that InsertClear does not store is no error: the answer is still 200, with
        // "stored" false.
        context.store.Write({}, [&](StoreTxn& txn) { stored = txn.InsertClear(clear); });
        SendJson(res, Json{{"stored", stored}, {"week", clear.week}}.dump());
    });
    router.Add("GET", "/board/week", [&context](const HttpRequest& req, HttpResponse& res) {
        const Caller caller = Reader(context, req);
        SendJson(res, BoardAnswer(context, caller, "week", IsoWeek(Now())).dump());
    });
    router.Add("GET", "/board/all", [&context](const HttpRequest& req, HttpResponse& res) {
        const Caller caller = Reader(context, req);
        SendJson(res, BoardAnswer(context, caller, "all", "").dump());
    });
    router.Add("GET", "/board/name", [&context](const HttpRequest& req, HttpResponse& res) {
        const Caller caller = context.Require(req, Role::User);
        std::optional<std::string> name;
        context.store.Read([&](StoreTxn& txn) { name = txn.DisplayName(caller.uid); });
        SendJson(res, Json{{"name", name.value_or(DefaultDisplayName(caller.uid))}, {"chosen", name.has_value()}}.dump());
    });
    router.Add("PUT", "/board/name", [&context, names](const HttpRequest& req, HttpResponse& res) {
        const Caller caller = context.Require(req, Role::User);
        const Json body = ParseObjectBody(req);
        OnlyOwn(body, caller);
        const auto wanted = StringMember(body, "name");
        if (!wanted) {
            throw Refusal{400, R"(expected {"name": "..."})", Describe(caller)};
        }
        // The name in the verdict, not the text of the request, is what gets stored and sent back.
        // A verdict without a name carries the reason for the 422.
        const NameFilter::Verdict verdict = names->Check(*wanted);
        if (!verdict.name) {
            throw Refusal{422, verdict.reason, Describe(caller)};
        }
        context.store.Write({}, [&](StoreTxn& txn) { txn.SetDisplayName(caller.uid, *verdict.name); });
        SendJson(res, Json{{"name", *verdict.name}, {"chosen", true}}.dump());
    });
    router.Add("GET", "/achievements", [&context](const HttpRequest& req, HttpResponse& res) {
        const Caller caller = context.Require(req, Role::User);
        std::vector<AchievementState> states;
        context.store.Read([&](StoreTxn& txn) { states = txn.Achievements(caller.uid); });
        Json list = Json::array();
        for (const AchievementState& a : states) {
            list.push_back({{"id", a.id}, {"steps", a.steps}, {"unlocked", a.unlocked}});
        }
        SendJson(res, Json{{"achievements", std::move(list)}}.dump());
    });
    router.Add("POST", "/achievements", [&context](const HttpRequest& req, HttpResponse& res) {
        const Caller caller = context.Require(req, Role::User);
        const Json body = ParseObjectBody(req);
        OnlyOwn(body, caller);
        AchievementState change;
        change.id = StringMember(body, "id").value_or("");
        if (!IsAchievementId(change.id)) {
            throw Refusal{400, "id must be 1 to 64 letters, digits or _", Describe(caller)};
        }
        // Steps default to 0 and unlock to false, so a body with only an id is valid.
        change.steps = WholeMember(body, "steps", 0, kMaxAchievementSteps, 0);
        const auto unlock = body.find("unlock");
        if (unlock != body.end() && !unlock->is_boolean()) {
            throw Refusal{400, "unlock must be true or false", Describe(caller)};
        }
        change.unlocked = unlock != body.end() && unlock->get<bool>();
        // The count and the change share one write, and the refusal is thrown before
        // AdvanceAchievement is reached. A user with 64 achievements can still advance each of
        // them; only a 65th id gets the 409.
        context.store.Write({}, [&](StoreTxn& txn) {
            const std::vector<AchievementState> states = txn.Achievements(caller.uid);
            const bool known = std::any_of(states.begin(), states.end(), [&](const auto& a) { return a.id == change.id; });
            if (!known && states.size() >= kMaxAchievements) {
                throw Refusal{409, "too many achievements", Describe(caller)};
            }
            txn.AdvanceAchievement(caller.uid, change);
        });
        SendJson(res, Json{{"stored", true}}.dump());
    });
}

} // namespace OnlineService
