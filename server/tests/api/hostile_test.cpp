// Hostile paths and bodies: each is refused with a 4xx, the server stays
// up, and nothing stored changes.
#include "api_fixture.h"

namespace ServerTest {
namespace {

// Builds a valid JSON array of arrays: Nested(2) is "[[]]". The depth is the number of arrays, the
// empty innermost one included, which is how the limit of 64 is counted below.
std::string Nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

// One request and the status it must get. The name only labels the failure message; the body is
// sent as it stands.
struct HostileCase {
    const char* name;
    std::string method;
    std::string path; // {A} stands for the caller's uid
    std::string body;
    int status;
};

std::vector<HostileCase> Cases() {
    // The raw bytes in the UTF-8 rows are put in with \x escapes, so the source itself stays plain
    // ASCII. The NUL goes percent-encoded in a path, because a real one would end the string
    // literal early.
    return {
        {"dot-dot", "GET", "/users/../users/{A}.json", "", 400},
        {"encoded dot-dot", "GET", "/users/%2e%2e/{A}.json", "", 400},
        {"dot-dot inside own node", "PUT", "/users/{A}/../../messages/{A}/x.json", "{}", 400},
        {"single dot", "GET", "/users/{A}/./x.json", "", 400},
        {"empty segment", "GET", "/users//{A}.json", "", 400},
        {"encoded slash", "GET", "/users/{A}%2F%2Fx.json", "", 400},
        {"NUL byte", "GET", "/users/{A}%00.json", "", 400},
        {"non-ASCII segment", "GET", "/users/{A}/%C3%A9.json", "", 400},
        {"space", "PUT", "/users/{A}/a%20b.json", "1", 400},
        {"segment too long", "GET", "/users/{A}/" + std::string(200, 'x') + ".json", "", 400},
        {"too deep", "GET", "/users/{A}" + [] { std::string p; for (int i = 0; i < 40; ++i) p += "/d"; return p; }() + ".json", "", 400},
        {"path near the URI limit", "GET", "/users/" + std::string(8000, 'a') + ".json", "", 400},
        {"10 MB body", "PUT", "/users/{A}.json", std::string(10 * 1024 * 1024, '1'), 413},
        {"deep nesting", "PUT", "/users/{A}.json", Nested(100000), 400},
        {"one level too deep", "PUT", "/users/{A}.json", Nested(65), 400},
        {"invalid UTF-8", "PUT", "/users/{A}.json", "\"\xff\xfe\"", 400},
        {"overlong UTF-8", "PUT", "/users/{A}.json", "\"\xc0\xaf\"", 400},
        {"UTF-16 surrogate in UTF-8", "PUT", "/users/{A}.json", "\"\xed\xa0\x80\"", 400},
        {"lone surrogate escape", "PUT", "/users/{A}.json", R"("\ud800")", 400},
        {"not JSON", "PUT", "/users/{A}.json", "hello", 400},
        {"empty body", "PUT", "/users/{A}.json", "", 400},
        {"trailing garbage", "PUT", "/users/{A}.json", "{} {}", 400},
        {"unterminated", "PUT", "/users/{A}.json", R"({"cash":1)", 400},
        {"control character in string", "PUT", "/users/{A}.json", "\"a\x01\"", 400},
        {"deep refresh body", "POST", "/auth/refresh", Nested(100000), 400},
        {"deep config body", "PUT", "/config", "{\"a\":" + Nested(1000) + "}", 400},
        {"unknown route", "GET", "/users/{A}", "", 404},
        {"method the route does not take", "POST", "/users/{A}.json", "{}", 405},
    };
}

class HostileTest : public ApiTest {};

TEST_F(HostileTest, RefusedWithA4xxAndTheServerStaysUp) {
    const Account a = SignIn();
    const std::string record = R"({"cash":42})";
    // Must succeed, since the last check needs a known record to compare with.
    ASSERT_EQ(Put("/users/" + a.uid + ".json", record, a.Bearer()).status, 200);
    for (const auto& c : Cases()) {
        std::string path = c.path;
        // A path without the placeholder, such as "/config", goes out unchanged. The 3 is the
        // length of "{A}".
        if (const auto at = path.find("{A}"); at != std::string::npos) {
            path.replace(at, 3, a.uid);
        }
        // A user's token gets 403 on a config write, which would hide the 400 the body is meant to
        // cause.
        const std::string auth = c.path.starts_with("/config") ? OperatorAuth() : a.Bearer();
        const Answer answer = server_.Call(c.method, path, auth, c.body);
        EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.body.substr(0, 200);
        // Asked after each case, so a crash is pinned on the request that caused it; a dead server
        // shows as status 0.
        EXPECT_EQ(Get("/health").status, 200) << "server down after " << c.name;
    }
    // Most PUT rows aim at this very path, so a refused body that was stored after all would show
    // up here.
    EXPECT_EQ(Get("/users/" + a.uid + ".json", a.Bearer()).body, record);
}

// The other side of the "one level too deep" row: 64 arrays are accepted and 65 refused. A change
// of the limit has to move both numbers.
TEST_F(HostileTest, NestingAtTheLimitIsStored) {
    const Account a = SignIn();
    const std::string body = Nested(64);
    const Answer answer = Put("/users/" + a.uid + ".json", body, a.Bearer());
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(Get("/users/" + a.uid + ".json", a.Bearer()).body, body);
}

} // namespace
} // namespace ServerTest
