// House adverts: the operator's campaigns and GET /ads/<kind> for a signed-in
// player, which picks by weight, counts the impression and answers 204 when
// the kind has no campaign.
#include "api_fixture.h"

#include <map>

namespace ServerTest {
namespace {

using nlohmann::json;

// Sets up campaigns as the operator through /ads, asks for adverts as a player through
// /ads/<kind>, and compares what was shown with the impressions the server counted. This helper
// builds a complete campaign body, and With changes one member of it, so that a refused case
// differs from a good one in a single point. Add and List wrap the operator's requests for the
// fixture. The first test follows a campaign from creation to removal; the second checks who may
// do what and which campaigns are refused.
json Campaign(const std::string& kind, const std::string& title, int weight, int seconds = 0) {
    json c{{"kind", kind},
           {"title", title},
           {"text", "one line"},
           {"link", "https://wordlace.example.org/"},
           {"picture", "https://wordlace.example.org/ads/" + title + ".png"},
           {"weight", weight}};
    // Zero leaves the member out instead of sending 0. Rewarded campaigns need it and banners must
    // not have it, so the default suits banners.
    if (seconds) c["seconds"] = seconds;
    return c;
}

// Works on its own copy and replaces the member if it is already there.
json With(json campaign, const std::string& member, const json& value) {
    campaign[member] = value;
    return campaign;
}

class AdsTest : public ApiTest {
protected:
    // Returns the new id. A refusal records a failure and gives 0, so the test goes on without
    // parsing an error body.
    std::int64_t Add(const json& campaign) {
        const Answer added = Post("/ads", campaign.dump(), OperatorAuth());
        EXPECT_EQ(added.status, 200) << added.body;
        return added.status == 200 ? json::parse(added.body)["id"].get<std::int64_t>() : 0;
    }
    json List() { return json::parse(Get("/ads", OperatorAuth()).body)["campaigns"]; }
};

TEST_F(AdsTest, APlayerGetsACampaignOfTheKindPickedByWeightAndEachImpressionIsCounted) {
    const Account a = SignIn();
    // This 204 must not count as an impression, since the total for gift is expected to be exactly
    // 1 later on.
    EXPECT_EQ(Get("/ads/rewarded?unit=house.rewarded", a.Bearer()).status, 204) << "nothing to show yet";

    Add(Campaign("banner", "heavy", 3));
    Add(Campaign("banner", "light", 1));
    const std::int64_t gift = Add(Campaign("rewarded", "gift", 1, 5));

    // The extra query parameters must not change which campaign is picked.
    const Answer rewarded = Get("/ads/rewarded?unit=house.rewarded&test_device=ABC&keyword=game", a.Bearer());
    ASSERT_EQ(rewarded.status, 200) << rewarded.body;
    const json shown = json::parse(rewarded.body);
    EXPECT_EQ(shown["id"], gift);
    EXPECT_EQ(shown["title"], "gift");
    EXPECT_EQ(shown["seconds"], 5);
    EXPECT_EQ(shown["picture"], "https://wordlace.example.org/ads/gift.png");

    std::map<std::string, int> seen;
    for (int i = 0; i < 200; ++i) {
        const Answer banner = Get("/ads/banner?unit=house.banner", a.Bearer());
        ASSERT_EQ(banner.status, 200);
        ++seen[json::parse(banner.body)["title"].get<std::string>()];
    }
    // With weights 3 and 1, 200 draws give about 150 and 50, with a spread of about 6. The bounds
    // are wide enough for chance alone to practically never break them, yet they catch a pick that
    // ignores one campaign.
    EXPECT_GT(seen["heavy"], seen["light"]);
    EXPECT_GT(seen["light"], 10);
    // Banners exist at this point, so a kind without campaigns of its own does not fall back to
    // another kind.
    EXPECT_EQ(Get("/ads/interstitial", a.Bearer()).status, 204);

    std::map<std::string, std::int64_t> impressions;
    for (const json& c : List()) impressions[c["title"]] = c["impressions"];
    EXPECT_EQ(impressions["gift"], 1);
    // The server's count has to match the answers received one for one, whatever the random split
    // was.
    EXPECT_EQ(impressions["heavy"], seen["heavy"]);
    EXPECT_EQ(impressions["light"], seen["light"]);

    ASSERT_EQ(Delete("/ads/" + std::to_string(gift), OperatorAuth()).status, 200);
    EXPECT_EQ(Get("/ads/rewarded", a.Bearer()).status, 204);
    // The id is gone after the first removal, so a second one answers 404.
    EXPECT_EQ(Delete("/ads/" + std::to_string(gift), OperatorAuth()).status, 404);
}

TEST_F(AdsTest, OnlyPlayersGetAdvertsOnlyTheOperatorRunsCampaignsAndACampaignIsChecked) {
    const Account a = SignIn();
    Add(Campaign("banner", "strip", 1));
    // Each campaign body has one fault, answered with 400. An unknown kind to show or an unusable
    // id gives 404, and a caller without the right gives 401 or 403 depending on whether it is
    // signed in.
    const struct {
        const char* name;
        std::string method, path, body, auth;
        int status;
    } cases[] = {
        {"no sign-in", "GET", "/ads/banner", "", "", 401},
        {"the operator is no player", "GET", "/ads/banner", "", OperatorAuth(), 403},
        {"unknown kind", "GET", "/ads/popunder", "", a.Bearer(), 404},
        {"a player lists nothing", "GET", "/ads", "", a.Bearer(), 403},
        {"a player adds nothing", "POST", "/ads", Campaign("banner", "mine", 1).dump(), a.Bearer(), 403},
        {"a player removes nothing", "DELETE", "/ads/1", "", a.Bearer(), 403},
        {"unknown kind added", "POST", "/ads", Campaign("video", "x", 1).dump(), OperatorAuth(), 400},
        {"weight 0", "POST", "/ads", Campaign("banner", "x", 0).dump(), OperatorAuth(), 400},
        {"rewarded without seconds", "POST", "/ads", Campaign("rewarded", "x", 1).dump(), OperatorAuth(), 400},
        {"seconds on a banner", "POST", "/ads", Campaign("banner", "x", 1, 5).dump(), OperatorAuth(), 400},
        {"a script link", "POST", "/ads",
         With(Campaign("banner", "x", 1), "link", "javascript:alert(1)").dump(), OperatorAuth(), 400},
        {"no title", "POST", "/ads", Campaign("banner", "", 1).dump(), OperatorAuth(), 400},
        {"a text weight", "POST", "/ads", With(Campaign("banner", "x", 1), "weight", "3").dump(), OperatorAuth(), 400},
        {"not JSON", "POST", "/ads", "{", OperatorAuth(), 400},
        {"an id that is no number", "DELETE", "/ads/1;drop", "", OperatorAuth(), 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Any method other than GET and POST is sent as DELETE, so a row with a new method needs
        // its own branch.
        const Answer answer = c.method == "GET"    ? Get(c.path, c.auth)
                              : c.method == "POST" ? Post(c.path, c.body, c.auth)
                                                   : Delete(c.path, c.auth);
        EXPECT_EQ(answer.status, c.status) << answer.body;
    }
    // Still only the banner added at the start: no refused POST added a campaign and no refused
    // DELETE took it away.
    EXPECT_EQ(List().size(), 1u) << "nothing refused was stored";
}

} // namespace
} // namespace ServerTest
