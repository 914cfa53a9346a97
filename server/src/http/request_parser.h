// Reads HTTP/1.1 requests from a connection's bytes as they arrive, strictly
// enough that no proxy in front can frame them differently: one framing per
// request (Content-Length or chunked, never both, never two lengths), CRLF
// line ends, no folded headers. The body limit holds for both framings
// before a byte of the body is kept.
#pragma once

#include "http/http_message.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace OnlineService {

struct ParseLimits {
    std::size_t maxRequestLine = 8192;
    std::size_t maxHead = 16384; // request line and headers
    std::size_t maxHeaders = 100;
    std::size_t maxBody = 1024 * 1024;
};

class RequestParser {
public:
    enum class Step {
        NeedMore,     // everything given was taken; send more
        SendContinue, // the head asks for "100 Continue" before its body
        Complete,     // Request() is whole
        Failed,       // answer Error() and close the connection
    };

    explicit RequestParser(ParseLimits limits) : limits_(limits) {}

    // Takes bytes from `in` starting at *pos and advances *pos past what it
    // used. Call again after SendContinue and after new bytes arrive.
    Step Feed(std::string_view in, std::size_t* pos);

    // Whether any byte of a request has been taken since the last Reset().
    bool Started() const { return started_; }
    bool InHead() const { return phase_ == Phase::Head; }
    HttpRequest& Request() { return request_; }
    bool KeepAlive() const { return keepAlive_; }
    bool Http10() const { return http10_; }
    int ErrorStatus() const { return errorStatus_; }
    const std::string& ErrorReason() const { return errorReason_; }

    // Ready for the next request on the connection.
    void Reset();

private:
    enum class Phase { Head, FixedBody, ChunkLine, ChunkData, ChunkEnd, Trailer, Done };

    Step Fail(int status, std::string reason);
    Step ParseHead(std::string_view head);
    bool ParseRequestLine(std::string_view line);
    Step AfterHead();

    ParseLimits limits_;
    Phase phase_ = Phase::Head;
    HttpRequest request_;
    bool started_ = false;
    bool keepAlive_ = true;
    bool http10_ = false;
    bool expectContinue_ = false;
    std::size_t scanned_ = 0;   // of the head so far, where the search for its end resumes
    std::size_t remaining_ = 0; // of the fixed body or the current chunk
    std::size_t trailerBytes_ = 0;
    int errorStatus_ = 0;
    std::string errorReason_;
};

} // namespace OnlineService
