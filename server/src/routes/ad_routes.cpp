// House adverts: the operator's campaigns (POST /ads, GET /ads, DELETE
// /ads/<id>) and GET /ads/<kind> for a signed-in player, which picks one
// campaign of the kind by weight, counts its impression and answers it
// (204 when the kind has none). The game's ad unit and request options come
// as query parameters; only the unit is logged, nothing about the player.
#include "routes/route_groups.h"

#include "log.h"

#include <charconv>
#include <random>

namespace OnlineService {

namespace {

constexpr std::size_t kMaxTitle = 80;
constexpr std::size_t kMaxText = 200;
constexpr std::size_t kMaxAddress = 500;
constexpr std::int64_t kMaxSeconds = 60;
constexpr std::int64_t kMaxWeight = 1000;

bool IsKind(std::string_view kind) { return kind == "banner" || kind == "interstitial" || kind == "rewarded"; }

// Takes lower-case http and https prefixes only, and refuses spaces and control characters
// anywhere in the address. The bytes are read as unsigned because a signed char would make those
// from 0x80 up negative, and the first comparison would then refuse them.
bool IsWebAddress(std::string_view url) {
    if (url.size() > kMaxAddress || !(url.starts_with("https://") || url.starts_with("http://"))) {
        return false;
    }
    for (const unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

// Only a missing member takes the fallback. One that is present but not an integer, such as null
// or 1.5, is refused rather than replaced.
std::int64_t IntegerMember(const Json& body, const char* name, std::int64_t fallback) {
    const auto it = body.find(name);
    if (it == body.end()) {
        return fallback;
    }
    if (!it->is_number_integer()) {
        throw Refusal{400, std::string(name) + " must be a whole number"};
    }
    return it->get<std::int64_t>();
}

// Missing strings become empty and are left to the checks below, which refuse an empty kind,
// title, link or picture but let an empty text through. The id is not read from the body; the
// store gives it on insert.
Campaign CampaignOf(const Json& body) {
    Campaign c;
    c.kind = StringMember(body, "kind").value_or("");
    c.title = StringMember(body, "title").value_or("");
    c.text = StringMember(body, "text").value_or("");
    c.link = StringMember(body, "link").value_or("");
    c.picture = StringMember(body, "picture").value_or("");
    c.seconds = IntegerMember(body, "seconds", 0);
    c.weight = IntegerMember(body, "weight", 1);
    if (!IsKind(c.kind)) {
        throw Refusal{400, "kind must be banner, interstitial or rewarded"};
    }
    if (c.title.empty() || c.title.size() > kMaxTitle || c.text.size() > kMaxText) {
        throw Refusal{400, "a title of 1 to 80 bytes and a text of up to 200 are needed"};
    }
    if (!IsWebAddress(c.link) || !IsWebAddress(c.picture)) {
        throw Refusal{400, "link and picture must be http or https addresses"};
    }
    if (c.weight < 1 || c.weight > kMaxWeight) {
        throw Refusal{400, "weight must be 1 to 1000"};
    }
    // A missing seconds counts as 0, so it must be given for a rewarded advert and may be left out
    // for the others.
    if (c.kind == "rewarded" ? (c.seconds < 1 || c.seconds > kMaxSeconds) : c.seconds != 0) {
        throw Refusal{400, "a rewarded advert runs 1 to 60 seconds; other kinds take no seconds"};
    }
    return c;
}

Json CampaignJson(const Campaign& c) {
    Json out{{"id", c.id},       {"kind", c.kind},       {"title", c.title},   {"text", c.text},
             {"link", c.link},   {"picture", c.picture}, {"weight", c.weight}, {"impressions", c.impressions}};
    if (c.kind == "rewarded") {
        out["seconds"] = c.seconds;
    }
    return out;
}

// A draw in [0, total).
std::int64_t Draw(std::int64_t total) {
    // One engine per thread, seeded on that thread's first draw, so concurrent requests need no
    // lock around it.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    // Both bounds are inclusive, hence the minus one; total must be at least 1.
    return std::uniform_int_distribution<std::int64_t>(0, total - 1)(engine);
}

// Walks the list, taking each weight off the draw until the draw falls inside one. With weights 1
// and 3 the total is 4: a draw of 0 picks the first, while a draw of 2 passes it, becomes 1 and
// picks the second.
std::optional<Campaign> PickByWeight(const std::vector<Campaign>& campaigns) {
    std::int64_t total = 0;
    for (const Campaign& c : campaigns) {
        total += c.weight;
    }
    // An empty list ends here, before Draw is asked for a number from an empty range.
    if (total <= 0) {
        return std::nullopt;
    }
    std::int64_t draw = Draw(total);
    for (const Campaign& c : campaigns) {
        if (draw < c.weight) {
            return c;
        }
        draw -= c.weight;
    }
    return std::nullopt;
}

// The whole text must be a positive number that fits. Parsing stops at the first character that is
// not a digit, so "12x" is caught by the comparison with the end; an empty or overflowing text
// sets the error.
std::int64_t IdOf(const std::string& text) {
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size() || id <= 0) {
        throw Refusal{404, "no such campaign"};
    }
    return id;
}

} // namespace

// The handlers keep a reference to the context, so it must outlive the router.
void AddAdRoutes(Router& router, RouteContext& context) {
    router.Add("GET", "/ads/*", [&context](const HttpRequest& req, HttpResponse& res) {
        const Caller caller = context.Require(req, Role::User);
        const std::string kind = req.capture;
        if (!IsKind(kind)) {
            throw Refusal{404, "no such advert kind", Describe(caller)};
        }
        const std::string unit = req.Param("unit").value_or("");
        std::optional<Campaign> picked;
        // The pick and its count share one write transaction, so the impression goes to the
        // campaign chosen from that same list.
        context.store.Write({}, [&](StoreTxn& txn) {
            picked = PickByWeight(txn.Campaigns(kind));
            if (picked) {
                txn.CountImpression(picked->id);
            }
        });
        LogInfo("ads: {} for unit {}: {}", kind, Printable(unit, 80),
                picked ? "campaign " + std::to_string(picked->id) : std::string("none"));
        if (!picked) {
            res.status = 204;
            res.body.clear();
            return;
        }
        // This copy was read before the impression was counted, so it is raised here to include
        // the one just made.
        ++picked->impressions;
        SendJson(res, CampaignJson(*picked).dump());
    });
    router.Add("GET", "/ads", [&context](const HttpRequest& req, HttpResponse& res) {
        context.Require(req, Role::Operator);
        std::vector<Campaign> campaigns;
        context.store.Read([&](StoreTxn& txn) { campaigns = txn.Campaigns(""); });
        Json list = Json::array();
        for (const Campaign& c : campaigns) {
            list.push_back(CampaignJson(c));
        }
        SendJson(res, Json{{"campaigns", std::move(list)}}.dump());
    });
    router.Add("POST", "/ads", [&context](const HttpRequest& req, HttpResponse& res) {
        context.Require(req, Role::Operator);
        // Checked before the transaction opens, so a refused body writes nothing.
        Campaign campaign = CampaignOf(ParseObjectBody(req));
        // The new id goes into the local copy, which lets the answer carry it without another
        // read.
        context.store.Write({}, [&](StoreTxn& txn) { campaign.id = txn.InsertCampaign(campaign); });
        SendJson(res, CampaignJson(campaign).dump());
    });
    router.Add("DELETE", "/ads/*", [&context](const HttpRequest& req, HttpResponse& res) {
        context.Require(req, Role::Operator);
        const std::int64_t id = IdOf(req.capture);
        bool removed = false;
        context.store.Write({}, [&](StoreTxn& txn) { removed = txn.RemoveCampaign(id); });
        // Removing the same campaign a second time ends here, with the same answer as a malformed
        // id.
        if (!removed) {
            throw Refusal{404, "no such campaign"};
        }
        SendJson(res, Json{{"removed", id}}.dump());
    });
}

} // namespace OnlineService
