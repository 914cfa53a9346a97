// A request and its answer as the routes see them, whatever carries them
// over the wire. Header names are kept lower-case; the path is decoded.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OnlineService {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;
    std::string path;  // percent-decoded, without the query
    std::string query; // as sent, after "?"
    HeaderList headers; // names lower-case
    std::string body;
    std::string peer;    // the client's address
    std::string capture; // what the route's "*" matched

    // The first header of that name (any case); empty when absent.
    std::string_view Header(std::string_view name) const;
    // A query parameter, decoded; nothing when absent.
    std::optional<std::string> Param(std::string_view name) const;
};

// Gives the body of a streamed answer piece by piece: appends the next
// piece to `out` and answers false once there is nothing more.
using BodySource = std::function<bool(std::string& out)>;

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    HeaderList headers;
    std::string body;
    BodySource stream; // when set, the body comes from here instead

    void SetHeader(std::string name, std::string value);
};

// "%41" -> "A", "+" stays; nothing on a broken escape.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace = false);

// The reason phrase of a status code, "Unknown" for codes we never send.
std::string_view StatusText(int status);

} // namespace OnlineService
