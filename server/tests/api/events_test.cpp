// Analytics events: a signed-in user posts batches of their own events; the
// operator reads the counts per day and name.
#include "api_fixture.h"

namespace ServerTest {
namespace {

using nlohmann::json;

// An empty list gives {"events":[]}, which is a valid document with nothing in it.
std::string Batch(const std::vector<json>& events) { return json{{"events", events}}.dump(); }

// Without a user the member is left out altogether, not sent as an empty string. The time is
// passed on unchecked, so a test can send a bad one.
json Event(const std::string& name, const std::string& time, const std::string& user = "") {
    json event{{"name", name}, {"parameters", {{"stage", "s1_5x5_1"}}}, {"time", time}};
    if (!user.empty()) event["user"] = user;
    return event;
}

class EventsTest : public ApiTest {};

// The days come from the events' own times, not from when they are posted. On the 22nd
// stage_result_start counts 2, one from a and one from b, so the counts go across users; b's other
// one falls on the 23rd.
TEST_F(EventsTest, UsersPostTheirEventsAndTheOperatorCountsThemPerDayAndName) {
    const Account a = SignIn();
    const Account b = SignIn();
    const Answer first = Post("/events",
                              Batch({Event("stage_result_start", "2026-12-22T10:00:00", a.uid),
                                     Event("stage_result_success", "2026-12-22T10:03:10", a.uid),
                                     Event("funnel_init_1", "2026-12-22T09:59:58")}),
                              a.Bearer());
    ASSERT_EQ(first.status, 200) << first.body;
    // The third event names no user and is stored like the two that name a.
    EXPECT_EQ(json::parse(first.body)["stored"], 3);
    ASSERT_EQ(Post("/events", Batch({Event("stage_result_start", "2026-12-23T08:00:00", b.uid),
                                     Event("stage_result_start", "2026-12-22T23:30:00")}),
                   b.Bearer())
                  .status,
              200);
    const Answer counts = Get("/events/counts", OperatorAuth());
    ASSERT_EQ(counts.status, 200) << counts.body;
    // The rows must come sorted by day and then by name, as arrays are compared in order.
    EXPECT_EQ(json::parse(counts.body)["counts"], json::parse(R"([
        {"day": "2026-12-22", "name": "funnel_init_1", "count": 1},
        {"day": "2026-12-22", "name": "stage_result_start", "count": 2},
        {"day": "2026-12-22", "name": "stage_result_success", "count": 1},
        {"day": "2026-12-23", "name": "stage_result_start", "count": 1}
    ])"));
}

TEST_F(EventsTest, AUserWritesOnlyTheirOwnEventsAndOnlyTheOperatorCounts) {
    const Account a = SignIn();
    const Account b = SignIn();
    // In the second row a's own valid event travels with one of b's. The whole batch must be
    // refused: if the valid half were kept, the counts at the end would show one "share". The
    // operator, who may read the counts, may not post events.
    const struct {
        std::string body;
        std::string auth;
        int status;
    } cases[] = {
        {Batch({Event("share", "2026-12-22T10:00:00", b.uid)}), a.Bearer(), 403},
        {Batch({Event("share", "2026-12-22T10:00:00", a.uid), Event("share", "2026-12-22T10:00:01", b.uid)}),
         a.Bearer(), 403},
        {Batch({Event("share", "2026-12-22T10:00:00")}), "", 401},
        {Batch({Event("share", "2026-12-22T10:00:00")}), "Bearer not-a-token", 401},
        {Batch({Event("share", "2026-12-22T10:00:00")}), OperatorAuth(), 403},
        {Batch({}), a.Bearer(), 400},
        {Batch({Event("bad name; drop table", "2026-12-22T10:00:00")}), a.Bearer(), 400},
        {Batch({Event("share", "yesterday")}), a.Bearer(), 400},
        {Batch({json{{"name", "share"}, {"time", "2026-12-22T10:00:00"}, {"parameters", "x"}}}), a.Bearer(), 400},
        {R"({"events": "share"})", a.Bearer(), 400},
        {"not json", a.Bearer(), 400},
    };
    // The body is printed on a mismatch, as the rows have no label.
    for (const auto& c : cases) {
        EXPECT_EQ(Post("/events", c.body, c.auth).status, c.status) << c.body;
    }
    // A signed-in player is known but not entitled, 403; without credentials it is 401.
    EXPECT_EQ(Get("/events/counts", a.Bearer()).status, 403);
    EXPECT_EQ(Get("/events/counts").status, 401);
    // Nothing of a refused batch was kept.
    EXPECT_EQ(json::parse(Get("/events/counts", OperatorAuth()).body)["counts"], json::array());
}

} // namespace
} // namespace ServerTest
