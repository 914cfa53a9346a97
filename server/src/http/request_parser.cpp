/*
 * Parses one HTTP/1.x request step by step from a buffer the caller owns and refills. Feed runs a
 * state machine over phase_: the head first, then a body of fixed length or a run of chunks with a
 * trailer, then Done. It moves *pos past what it has consumed, and the caller must present the
 * unconsumed bytes again, with more behind them, after NeedMore. The head is parsed only once it
 * is there in full, and ParseHead picks the phase that follows. Reset must come before the next
 * request on the same connection.
 */
#include "http/request_parser.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace OnlineService {

namespace {

bool IsTokenChar(char c) {
    // The character functions are undefined for negative values, which a plain char may hold for
    // bytes above 0x7f.
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar); }

// Visible ASCII only: no spaces, controls or bytes above 0x7e.
bool IsVisible(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// Lets tabs and bytes from 0x80 up through, and refuses the other control characters, CR and LF
// among them.
bool IsFieldValue(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u == '\t' || (u >= 0x20 && u != 0x7f);
    });
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Whether a comma-separated header value lists `token` (lower-case).
bool ListsToken(std::string_view value, std::string_view token) {
    // Without a comma, substr takes the whole rest. For "Keep-Alive, TE" the items compared are
    // "keep-alive" and "te", so case and padding don't matter.
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        if (Lower(Trim(value.substr(0, comma))) == token) {
            return true;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        value.remove_prefix(comma + 1);
    }
    return false;
}

// Bounds the size together with any chunk extension, not counting the CRLF.
constexpr std::size_t kMaxChunkLine = 1024;

} // namespace

// Drops the parsed request too, so the caller must be done with it by now. Done is left only
// through here.
void RequestParser::Reset() {
    phase_ = Phase::Head;
    request_ = {};
    started_ = false;
    keepAlive_ = true;
    http10_ = false;
    expectContinue_ = false;
    scanned_ = 0;
    remaining_ = 0;
    trailerBytes_ = 0;
    errorStatus_ = 0;
    errorReason_.clear();
}

// Leaves phase_ as it is, so the caller must not go on feeding after Failed without a Reset.
RequestParser::Step RequestParser::Fail(int status, std::string reason) {
    errorStatus_ = status;
    errorReason_ = std::move(reason);
    keepAlive_ = false;
    return Step::Failed;
}

RequestParser::Step RequestParser::Feed(std::string_view in, std::size_t* pos) {
    while (true) {
        switch (phase_) {
        case Phase::Head: {
            // Blank lines before a request are a known habit of clients that
            // end a body with an extra CRLF.
            while (!started_ && *pos + 1 < in.size() && in[*pos] == '\r' && in[*pos + 1] == '\n') {
                *pos += 2;
            }
            const std::string_view rest = in.substr(*pos);
            if (rest.empty()) {
                return Step::NeedMore;
            }
            started_ = true;
            // The last three bytes seen may be the start of the four-byte terminator, so the
            // search steps back over them: with 100 bytes scanned it resumes at 97. Earlier bytes
            // are not searched again for it, which keeps a head arriving in small pieces cheap.
            const std::size_t from = scanned_ >= 3 ? scanned_ - 3 : 0;
            const std::size_t end = rest.find("\r\n\r\n", from);
            const std::size_t bare = rest.find("\n\n", from);
            // A blank line made of bare LFs ahead of the real end is refused at once; otherwise a
            // client that sends only LFs would wait for an answer until its deadline. Single bare
            // LFs are caught in ParseHead.
            if (bare != std::string_view::npos && (end == std::string_view::npos || bare < end)) {
                return Fail(400, "header lines must end with CRLF");
            }
            if (end == std::string_view::npos) {
                // Counted from *pos, which stays put until the head is complete.
                scanned_ = rest.size();
                const std::size_t lineEnd = rest.find("\r\n");
                // As long as no CRLF has come, everything received counts as request line, so an
                // endless one is refused before the larger head limit is reached.
                if ((lineEnd == std::string_view::npos ? rest.size() : lineEnd) > limits_.maxRequestLine) {
                    return Fail(414, "request line too long");
                }
                if (rest.size() > limits_.maxHead) {
                    return Fail(431, "request head too large");
                }
                return Step::NeedMore;
            }
            if (end + 4 > limits_.maxHead) {
                return Fail(431, "request head too large");
            }
            // Keeps the CRLF of the last line but not the blank line, so ParseHead finds a CRLF
            // after every line.
            const Step step = ParseHead(rest.substr(0, end + 2));
            *pos += end + 4;
            // NeedMore from ParseHead or AfterHead means no objection here: the loop goes on with
            // the phase just set, using body bytes already in the buffer.
            if (step != Step::NeedMore) {
                return step;
            }
            if (const Step after = AfterHead(); after != Step::NeedMore) {
                return after;
            }
            break;
        }
        case Phase::FixedBody: {
            const std::size_t take = std::min(remaining_, in.size() - *pos);
            request_.body.append(in.substr(*pos, take));
            *pos += take;
            remaining_ -= take;
            if (remaining_ > 0) {
                return Step::NeedMore;
            }
            phase_ = Phase::Done;
            break;
        }
        case Phase::ChunkLine: {
            const std::string_view rest = in.substr(*pos);
            const std::size_t end = rest.find("\r\n");
            if (end == std::string_view::npos) {
                return rest.size() > kMaxChunkLine ? Fail(400, "chunk size line too long") : Step::NeedMore;
            }
            std::string_view line = rest.substr(0, end);
            if (end > kMaxChunkLine || line.find('\n') != std::string_view::npos || line.find('\r') != std::string_view::npos) {
                return Fail(400, "bad chunk size line");
            }
            // Chunk extensions are dropped unread: "1a;name=x" counts as "1a", which is 26 bytes.
            if (const std::size_t ext = line.find(';'); ext != std::string_view::npos) {
                line = line.substr(0, ext);
            }
            line = Trim(line);
            std::size_t size = 0;
            const auto [at, error] = std::from_chars(line.data(), line.data() + line.size(), size, 16);
            // Sixteen hex digits fill 64 bits. The whole text must be used up, so "1g" and "0x10"
            // are refused instead of being read as 1 and 0.
            if (line.empty() || line.size() > 16 || error != std::errc() || at != line.data() + line.size()) {
                return Fail(400, "bad chunk size");
            }
            // Subtracting avoids the overflow that adding a huge size would bring; the body never
            // exceeds maxBody here, so the difference can't wrap. With a limit of 1000 and 900
            // bytes held, "64" (100) passes and "65" (101) fails.
            if (size > limits_.maxBody - request_.body.size()) {
                return Fail(413, "body too large");
            }
            *pos += end + 2;
            remaining_ = size;
            // The chunk of size zero ends the data; what follows is the trailer, even if that is
            // just its blank line.
            phase_ = size == 0 ? Phase::Trailer : Phase::ChunkData;
            if (size > 0) {
                request_.body.reserve(request_.body.size() + size);
            }
            break;
        }
        case Phase::ChunkData: {
            const std::size_t take = std::min(remaining_, in.size() - *pos);
            request_.body.append(in.substr(*pos, take));
            *pos += take;
            remaining_ -= take;
            if (remaining_ > 0) {
                return Step::NeedMore;
            }
            phase_ = Phase::ChunkEnd;
            break;
        }
        case Phase::ChunkEnd: {
            // The CRLF may be split across two reads, so nothing is judged until both bytes are
            // there.
            if (in.size() - *pos < 2) {
                return Step::NeedMore;
            }
            if (in.substr(*pos, 2) != "\r\n") {
                return Fail(400, "chunk data not followed by CRLF");
            }
            *pos += 2;
            phase_ = Phase::ChunkLine;
            break;
        }
        case Phase::Trailer: {
            // Trailer fields are read past and ignored; they count against
            // the head's size.
            const std::string_view rest = in.substr(*pos);
            const std::size_t end = rest.find("\r\n");
            if (end == std::string_view::npos) {
                // trailerBytes_ holds the finished lines only, so the unfinished one is added for
                // the check.
                return trailerBytes_ + rest.size() > limits_.maxHead ? Fail(431, "trailer too large") : Step::NeedMore;
            }
            trailerBytes_ += end + 2;
            if (trailerBytes_ > limits_.maxHead || rest.substr(0, end).find('\n') != std::string_view::npos) {
                return Fail(trailerBytes_ > limits_.maxHead ? 431 : 400, "bad trailer");
            }
            *pos += end + 2;
            // An empty line closes the trailer. After "0\r\n\r\n" the first CRLF went with the
            // chunk line and the second ends up here.
            if (end == 0) {
                phase_ = Phase::Done;
            }
            break;
        }
        // Repeats Complete until Reset. Bytes from *pos on are left alone; they belong to the next
        // request.
        case Phase::Done: return Step::Complete;
        }
    }
}

bool RequestParser::ParseRequestLine(std::string_view line) {
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    // Exactly two spaces are allowed, so a doubled or trailing space is refused rather than
    // guessed around.
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) {
        return false;
    }
    const std::string_view method = line.substr(0, first);
    const std::string_view target = line.substr(first + 1, second - first - 1);
    const std::string_view version = line.substr(second + 1);
    // Only targets that start with a slash are taken, which rules out "*" and full URLs.
    if (!IsToken(method) || target.empty() || target.front() != '/' || !IsVisible(target)) {
        return false;
    }
    if (version == "HTTP/1.0") {
        http10_ = true;
    } else if (version != "HTTP/1.1") {
        return false;
    }
    request_.method = std::string(method);
    // Splitting comes before decoding, so an encoded question mark stays part of the path. The
    // query is stored undecoded.
    const std::size_t mark = target.find('?');
    const auto path = PercentDecode(target.substr(0, mark));
    if (!path) {
        return false;
    }
    request_.path = *path;
    if (mark != std::string_view::npos) {
        request_.query = std::string(target.substr(mark + 1));
    }
    return true;
}

// Checks the head line by line, fills request_ and chooses how the body is read. Success is
// reported as NeedMore, since Feed has to carry on from the new phase_.
RequestParser::Step RequestParser::ParseHead(std::string_view head) {
    std::size_t lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    if (requestLine.size() > limits_.maxRequestLine) {
        return Fail(414, "request line too long");
    }
    if (!ParseRequestLine(requestLine)) {
        const bool looksHttp = requestLine.rfind(" HTTP/") != std::string_view::npos;
        // Nine characters are a space, "HTTP/" and a version like "2.0". So "GET / HTTP/2.0" gets
        // 505, while "GET / HTTP/2" is merely malformed and gets 400.
        const bool otherVersion = looksHttp && !requestLine.ends_with(" HTTP/1.1") && !requestLine.ends_with(" HTTP/1.0") &&
            requestLine.substr(requestLine.rfind(" HTTP/")).size() == 9;
        return otherVersion ? Fail(505, "HTTP version not supported") : Fail(400, "malformed request line");
    }
    int lengths = 0;
    int encodings = 0;
    std::size_t contentLength = 0;
    bool chunked = false;
    std::size_t at = lineEnd + 2;
    while (at < head.size()) {
        lineEnd = head.find("\r\n", at);
        const std::string_view line = head.substr(at, lineEnd - at);
        at = lineEnd + 2;
        // The line ends at the first CRLF, so a CR or LF still inside it stands alone.
        if (line.find('\r') != std::string_view::npos || line.find('\n') != std::string_view::npos) {
            return Fail(400, "header lines must end with CRLF");
        }
        // The line can't be empty, as Feed cut the head at its first blank line; front() relies on
        // that.
        if (line.front() == ' ' || line.front() == '\t') {
            return Fail(400, "folded header lines are not accepted");
        }
        const std::size_t colon = line.find(':');
        // The name must be a token right up to the colon, so "Content-Length : 5" is refused.
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) {
            return Fail(400, "malformed header line");
        }
        const std::string_view value = Trim(line.substr(colon + 1));
        if (!IsFieldValue(value)) {
            return Fail(400, "control character in a header value");
        }
        if (request_.headers.size() >= limits_.maxHeaders) {
            return Fail(431, "too many header lines");
        }
        std::string name = Lower(line.substr(0, colon));
        if (name == "content-length") {
            ++lengths;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), contentLength);
            // Eighteen digits always fit in 64 bits. A list such as "5, 5" fails because parsing
            // stops at the comma.
            if (value.empty() || value.size() > 18 || error != std::errc() || end != value.data() + value.size() ||
                !std::isdigit(static_cast<unsigned char>(value.front()))) {
                return Fail(400, "bad Content-Length");
            }
        } else if (name == "transfer-encoding") {
            ++encodings;
            // The whole value is compared, so "gzip, chunked" is refused as well.
            if (Lower(value) != "chunked") {
                return Fail(501, "only the chunked transfer coding is supported");
            }
            chunked = true;
        } else if (name == "connection") {
            // Within one line, close wins over keep-alive.
            if (ListsToken(value, "close")) {
                keepAlive_ = false;
            } else if (ListsToken(value, "keep-alive")) {
                keepAlive_ = true;
            }
        } else if (name == "expect") {
            if (Lower(value) != "100-continue") {
                return Fail(417, "unsupported expectation");
            }
            // HTTP/1.0 has no interim answers, so the expectation is ignored there.
            expectContinue_ = !http10_;
        }
        request_.headers.emplace_back(std::move(name), std::string(value));
    }
    // HTTP/1.0 closes unless the client asks otherwise, the reverse of the default set in Reset.
    if (http10_ && !ListsToken(request_.Header("connection"), "keep-alive")) {
        keepAlive_ = false;
    }
    // Headers may come in any order, so framing is judged only after the last one. Even two equal
    // lengths are refused.
    if (lengths > 1) {
        return Fail(400, "more than one Content-Length");
    }
    // With both a length and chunks, two readers could disagree on where the body ends and the
    // next request begins.
    if (encodings > 1 || (chunked && lengths > 0) || (chunked && http10_)) {
        return Fail(400, "ambiguous message framing");
    }
    if (chunked) {
        phase_ = Phase::ChunkLine;
    } else if (contentLength > limits_.maxBody) {
        return Fail(413, "body too large");
    } else if (contentLength > 0) {
        phase_ = Phase::FixedBody;
        remaining_ = contentLength;
        request_.body.reserve(contentLength);
    } else {
        // Neither chunks nor a length above zero means there is no body, and Feed reports Complete
        // on its next turn.
        phase_ = Phase::Done;
    }
    return Step::NeedMore;
}

RequestParser::Step RequestParser::AfterHead() {
    // Asks for the interim answer once, and only if a body is due. phase_ already points at the
    // body, so the next Feed simply continues there.
    if (expectContinue_ && phase_ != Phase::Done) {
        expectContinue_ = false;
        return Step::SendContinue;
    }
    return Step::NeedMore;
}

} // namespace OnlineService
