// How the server reads a request's framing: bodies over the limit in any
// framing are refused before they are kept, requests that a proxy could
// frame differently are refused and their connection closed, Range is not
// served, and the HTTP conventions for refusals hold.
#include "api_fixture.h"
#include "raw_connection.h"

#include <fmt/format.h>

namespace ServerTest {
namespace {

constexpr const char* kHealth = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

std::string Chunked(const std::string& method, const std::string& path, const std::string& auth) {
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + (auth.empty() ? "" : "Authorization: " + auth + "\r\n") +
        "Transfer-Encoding: chunked\r\n\r\n";
}

class FramingTest : public ApiTest {};

// Each of these is answered with its status and the connection closed, so
// the request hidden behind it is never answered.
TEST_F(FramingTest, AmbiguousOrMalformedFramingIsRefusedAndTheConnectionClosed) {
    struct Case {
        const char* name;
        std::string bytes;
        int status;
    };
    const std::string put = "PUT /config HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const std::vector<Case> cases = {
        {"malformed request line", "GET /health HTTP/1.1 extra\r\n\r\n", 400},
        {"no version", "GET /health\r\n\r\n", 400},
        {"unknown version", "GET /health HTTP/2.0\r\n\r\n", 505},
        {"two equal lengths", put + "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}", 400},
        {"two different lengths", put + "Content-Length: 2\r\nContent-Length: 40\r\n\r\n{}", 400},
        {"length and chunked", put + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"chunked and length", put + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n", 400},
        {"chunked twice", put + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"other coding", put + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", 501},
        {"signed length", put + "Content-Length: +2\r\n\r\n{}", 400},
        {"hex length", put + "Content-Length: 0x2\r\n\r\n{}", 400},
        {"list of lengths", put + "Content-Length: 2, 2\r\n\r\n{}", 400},
        {"space before colon", put + "Content-Length : 2\r\n\r\n{}", 400},
        {"folded header", put + "X-A: 1\r\n  folded\r\nContent-Length: 2\r\n\r\n{}", 400},
        {"bare LF", "GET /health HTTP/1.1\nHost: 127.0.0.1\n\n", 400},
        {"control byte in a value", put + "X-A: a\x01" "b\r\nContent-Length: 2\r\n\r\n{}", 400},
        {"bad chunk size", Chunked("PUT", "/config", "") + "zz\r\n{}\r\n0\r\n\r\n", 400},
        {"chunk without its CRLF", Chunked("PUT", "/config", "") + "2\r\n{}XX0\r\n\r\n", 400},
        {"absolute target", "GET http://example.invalid/health HTTP/1.1\r\n\r\n", 400},
    };
    for (const Case& c : cases) {
        RawConnection connection(server_.Port());
        ASSERT_TRUE(connection.Connected());
        ASSERT_TRUE(connection.Send(c.bytes + kHealth)) << c.name;
        const RawAnswer answer = connection.Next();
        EXPECT_EQ(answer.Status(), c.status) << c.name << ": " << answer.head;
        EXPECT_TRUE(answer.HasHeader("Connection: close")) << c.name;
        EXPECT_TRUE(connection.ClosedByServer()) << c.name << ": the request behind it was read";
    }
    EXPECT_EQ(Get("/health").status, 200);
}

TEST_F(FramingTest, ChunkedBodiesOverTheLimitAreRefusedBeforeTheyAreRead) {
    const Account user = SignIn();
    const std::string path = "/users/" + user.uid + ".json";
    ASSERT_EQ(Put(path, R"({"cash":1})", user.Bearer()).status, 200);
    {
        // One chunk that announces more than the limit: refused at its size line.
        RawConnection connection(server_.Port());
        ASSERT_TRUE(connection.Send(Chunked("PUT", path, user.Bearer()) + "200000\r\n"));
        const RawAnswer answer = connection.Next();
        EXPECT_EQ(answer.Status(), 413) << answer.head;
        EXPECT_TRUE(connection.ClosedByServer());
    }
    {
        // 32 MiB in small chunks, without credentials: refused once the
        // limit is passed, and none of it is kept.
        // Measured against the peak so far, which sanitizer builds raise on their own.
        const long before = server_.PeakRssKb();
        RawConnection connection(server_.Port());
        ASSERT_TRUE(connection.Send(Chunked("PUT", path, "")));
        const std::string chunk = "10000\r\n" + std::string(0x10000, '1') + "\r\n";
        std::size_t sent = 0;
        while (sent < 32u << 20 && connection.Send(chunk)) {
            sent += chunk.size();
        }
        const RawAnswer answer = connection.Next();
        EXPECT_EQ(answer.Status(), 413) << "after " << sent << " bytes: " << answer.head;
        EXPECT_LT(server_.PeakRssKb() - before, 16 * 1024) << "the server kept the body";
    }
    {
        // Within the limit, chunked is stored byte for byte.
        RawConnection connection(server_.Port());
        const std::string body = R"({"cash": 2, "pad": ")" + std::string(5000, 'p') + "\"}";
        ASSERT_TRUE(connection.Send(Chunked("PUT", path, user.Bearer()) + "10\r\n" + body.substr(0, 16) + "\r\n" +
                                    fmt::format("{:x}", body.size() - 16) + ";ext=1\r\n" + body.substr(16) + "\r\n0\r\nX-T: 1\r\n\r\n" +
                                    RawRequest("GET", path, user.Bearer(), "")));
        EXPECT_EQ(connection.Next().Status(), 200);
        EXPECT_EQ(connection.Next().body, body);
    }
}

TEST_F(FramingTest, RangeHeadersGetTheWholeDocumentOnce) {
    const Account user = SignIn();
    const std::string path = "/users/" + user.uid + ".json";
    const std::string record = R"({"pad":")" + std::string(100000, 'r') + "\"}";
    ASSERT_EQ(Put(path, record, user.Bearer()).status, 200);
    std::string ranges = "bytes=0-99999";
    for (int i = 0; i < 300; ++i) {
        ranges += ",0-99999";
    }
    RawConnection connection(server_.Port());
    ASSERT_TRUE(connection.Send(RawRequest("GET", path, user.Bearer(), "", "Range: " + ranges + "\r\n")));
    const RawAnswer answer = connection.Next();
    EXPECT_EQ(answer.Status(), 200) << answer.head;
    EXPECT_EQ(answer.body, record);
}

TEST_F(FramingTest, RefusalsFollowTheHttpConventions) {
    const Account user = SignIn();
    RawConnection connection(server_.Port());
    // A known path with another method: 405 and the methods it takes.
    ASSERT_TRUE(connection.Send(RawRequest("POST", "/users/" + user.uid + ".json", user.Bearer(), "{}")));
    RawAnswer answer = connection.Next();
    EXPECT_EQ(answer.Status(), 405);
    EXPECT_TRUE(answer.HasHeader("Allow: GET, HEAD, PUT, DELETE")) << answer.head;
    // No credentials: 401 says how to authenticate.
    ASSERT_TRUE(connection.Send(RawRequest("GET", "/users/" + user.uid + ".json", "", "")));
    answer = connection.Next();
    EXPECT_EQ(answer.Status(), 401);
    EXPECT_NE(answer.head.find("\r\nWWW-Authenticate: Bearer"), std::string::npos) << answer.head;
    // A POST without a body needs no Content-Length.
    ASSERT_TRUE(connection.Send("POST /auth/anonymous HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    answer = connection.Next();
    EXPECT_EQ(answer.Status(), 200) << answer.head;
    EXPECT_NE(answer.body.find("\"uid\""), std::string::npos);
    // HEAD: the GET's head, no body.
    ASSERT_TRUE(connection.Send("HEAD /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + std::string(kHealth)));
    answer = connection.NextHead();
    EXPECT_EQ(answer.Status(), 200);
    EXPECT_TRUE(answer.HasHeader("Content-Length: 15")) << answer.head;
    answer = connection.Next(); // would read the HEAD's body if one had been sent
    EXPECT_EQ(answer.body, R"({"status":"ok"})");
}

} // namespace
} // namespace ServerTest
