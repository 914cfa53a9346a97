// One connection as a plain socket sees it: requests sent back to back are
// all answered in order, and a client that waits for "100 Continue" before
// its body gets it.
#include "api_fixture.h"
#include "raw_connection.h"


namespace ServerTest {
namespace {

class ConnectionTest : public ApiTest {};

TEST_F(ConnectionTest, RequestsSentBackToBackAreAnsweredInOrder) {
    const Account user = SignIn();
    const std::string path = "/users/" + user.uid + ".json";
    RawConnection connection(server_.Port());
    ASSERT_TRUE(connection.Connected());
    // One Send carries all four requests, so the later ones are on their way before the first
    // answer is read.
    ASSERT_TRUE(connection.Send(RawRequest("PUT", path, user.Bearer(), R"({"cash":1})") + RawRequest("GET", "/health", "", "") +
                                RawRequest("PUT", path, user.Bearer(), R"({"cash":2})") + RawRequest("GET", path, user.Bearer(), "")));
    // The bodies differ enough to show a swap, and the last GET must already see the second PUT:
    // cash 2, not 1.
    const char* expected[] = {R"({"cash":1})", R"({"status":"ok"})", R"({"cash":2})", R"({"cash":2})"};
    for (const char* body : expected) {
        const RawAnswer answer = connection.Next();
        EXPECT_TRUE(answer.head.starts_with("HTTP/1.1 200")) << answer.head;
        EXPECT_EQ(answer.body, body);
    }
}

TEST_F(ConnectionTest, ClientWaitingForContinueGetsItBeforeSendingTheBody) {
    const Account user = SignIn();
    const std::string path = "/users/" + user.uid + ".json";
    const std::string body = R"({"hint":3,"pad":")" + std::string(3000, 'p') + "\"}";
    RawConnection connection(server_.Port());
    ASSERT_TRUE(connection.Connected());
    // The body is the tail of the request, so cutting off body.size() bytes leaves the head, which
    // already announces the full length.
    const std::string request = RawRequest("PUT", path, user.Bearer(), body, "Expect: 100-continue\r\n");
    ASSERT_TRUE(connection.Send(request.substr(0, request.size() - body.size())));
    // Nothing of the body has been sent at this point. A server that waited for it before
    // answering would fail here.
    const RawAnswer interim = connection.Next();
    ASSERT_TRUE(interim.head.starts_with("HTTP/1.1 100")) << "no interim answer: " << interim.head;
    ASSERT_TRUE(connection.Send(body));
    // The final answer comes on the same connection, after the interim one.
    const RawAnswer answer = connection.Next();
    EXPECT_TRUE(answer.head.starts_with("HTTP/1.1 200")) << answer.head;
    EXPECT_EQ(answer.body, body);
    // Read back over another request, to show that the record was stored whole and not just
    // echoed.
    EXPECT_EQ(Get(path, user.Bearer()).body, body);
}

} // namespace
} // namespace ServerTest
