/*
 * Turns the game service operations into authorised requests of the online client, and the status
 * and JSON that come back into callback answers. Call is the shared way out; each operation
 * supplies a lambda that interprets the reply. Replies are checked field by field before the game
 * sees them, and no answer at all (status 0) ends as offline or a plain failure.
 */
#include "platform/hosted_game_services.h"

#include "platform/http_client.h"
#include "platform/json.h"
#include "platform/logger.h"

namespace Platform {

namespace {

bool Ok(long status) { return status >= 200 && status < 300; }

// An authorised request of the online client; done gets the status (0 when no answer came) and the body.
void Call(HostedOnlineServices& online, const char* method, const char* path, std::string body,
          std::function<void(long status, const std::string& body)> done) {
    HttpRequest request;
    request.method = method;
    request.url = path;
    request.body = std::move(body);
    // The answer may come after this function has returned, so the closure owns done. The
    // operations' lambdas capture copies and not this, so a late answer does not touch the
    // HostedGameServices object.
    online.Request(std::move(request), true, [done = std::move(done)](const HttpResponse& response) {
        done(response.status, response.body);
    });
}

// Name, cleared and seconds must be present with the right type, or the row is dropped; rank and
// you fall back to 0 and false.
std::optional<BoardLine> LineOf(const OrderedJson& row) {
    if (!row.is_object()) return std::nullopt;
    const auto name = row.find("name");
    const auto cleared = row.find("cleared");
    const auto seconds = row.find("seconds");
    if (name == row.end() || !name->is_string() || cleared == row.end() || !cleared->is_number_integer() ||
        seconds == row.end() || !seconds->is_number_integer()) {
        return std::nullopt;
    }
    BoardLine line;
    line.name = name->get<std::string>().substr(0, HostedGameServices::kMaxName);
    // A negative number from the service is raised to 0, as is the rank below.
    line.cleared = std::max<long long>(cleared->get<long long>(), 0);
    line.seconds = std::max<long long>(seconds->get<long long>(), 0);
    line.rank = std::max(ReadInt(row, "rank", 0), 0);
    line.you = ReadBool(row, "you", false);
    return line;
}

// The body of a failed request need not be JSON; it then yields an empty text.
std::string ErrorOf(const std::string& body) {
    const std::optional<OrderedJson> json = ParseJson(body);
    return json && json->is_object() ? ReadString(*json, "error") : std::string();
}

} // namespace

std::optional<Board> HostedGameServices::ParseBoard(const std::string& body) {
    // Nothing means the body is not a board. An empty "top" array is still a valid board without
    // lines.
    const std::optional<OrderedJson> json = ParseJson(body);
    if (!json || !json->is_object()) return std::nullopt;
    const auto top = json->find("top");
    if (top == json->end() || !top->is_array()) return std::nullopt;
    Board board;
    for (const OrderedJson& row : *top) {
        // Counts accepted lines only, so malformed rows do not use up the limit.
        if (board.top.size() >= kMaxLines) break;
        if (auto line = LineOf(row)) board.top.push_back(std::move(*line));
    }
    // A malformed own line leaves you empty but keeps the rest of the board. The flag is set here
    // whatever the row itself says.
    if (const auto you = json->find("you"); you != json->end()) {
        board.you = LineOf(*you);
        if (board.you) board.you->you = true;
    }
    return board;
}

// Refused tells the caller to give up, so it is kept for statuses that blame the request itself.
// Others may pass with time: 401, 500 or 0 give Offline, and the clear can be sent again.
ClearAnswer HostedGameServices::ClearAnswerOf(long status) {
    if (Ok(status)) return ClearAnswer::Taken;
    const bool malformed = status == 400 || status == 413 || status == 422;
    return malformed ? ClearAnswer::Refused : ClearAnswer::Offline;
}

void HostedGameServices::PostClear(const std::string& stage, long long seconds, ClearCallback done) {
    Call(online_, "POST", "board/clears", DumpCompact(OrderedJson{{"stage", stage}, {"seconds", seconds}}),
                        [done, stage](long status, const std::string& body) {
                            // Logged for refused and offline alike, since the callback does not
                            // carry the status or the service's text.
                            if (!Ok(status)) {
                                Debug::LogWarningf("PostClear {}: the board did not take it ({} {})", stage, status,
                                                   ErrorOf(body));
                            }
                            if (done) done(ClearAnswerOf(status));
                        });
}

void HostedGameServices::LoadBoard(BoardKind kind, BoardCallback done) {
    const char* path = kind == BoardKind::Week ? "board/week" : "board/all";
    Call(online_, "GET", path, "", [done](long status, const std::string& body) {
        // The body is parsed only after a 2xx status. A success that holds no board is logged and
        // then reported like a failure.
        const std::optional<Board> board = Ok(status) ? ParseBoard(body) : std::nullopt;
        if (Ok(status) && !board) Debug::LogError("LoadBoard: the service's answer is not a board");
        // On failure the callback gets an empty board. The argument is a temporary that lasts only
        // for the call, so a receiver must copy what it keeps.
        if (done) done(board.has_value(), board.value_or(Board{}));
    });
}

void HostedGameServices::LoadDisplayName(NameCallback done) {
    Call(online_, "GET", "board/name", "", [done](long status, const std::string& body) {
        const std::optional<OrderedJson> json = Ok(status) ? ParseJson(body) : std::nullopt;
        const std::string name = json && json->is_object() ? ReadString(*json, "name").substr(0, kMaxName) : "";
        // A successful reply with an empty name also counts as Offline, so Taken comes with a
        // usable name.
        if (done) done(name.empty() ? NameAnswer::Offline : NameAnswer::Taken, name);
    });
}

void HostedGameServices::SetDisplayName(const std::string& name, NameCallback done) {
    Call(online_, "PUT", "board/name", DumpCompact(OrderedJson{{"name", name}}),
                        [done](long status, const std::string& body) {
                            // Parsed whatever the status, because a refusal carries its reason in
                            // the body too.
                            const std::optional<OrderedJson> json = ParseJson(body);
                            const bool object = json && json->is_object();
                            // Reports the name the service returned, which may differ from the one
                            // sent. A 2xx reply without a name matches neither this branch nor the
                            // next and ends as Offline.
                            if (Ok(status) && object && !ReadString(*json, "name").empty()) {
                                if (done) done(NameAnswer::Taken, ReadString(*json, "name").substr(0, kMaxName));
                            } else if (status == 400 || status == 422) {
                                if (done) done(NameAnswer::Refused, object ? ReadString(*json, "error") : "");
                            } else if (done) {
                                done(NameAnswer::Offline, "");
                            }
                        });
}

void HostedGameServices::AdvanceAchievement(const std::string& id, int steps, bool unlock, DoneCallback done) {
    // Negative steps are sent as 0, so a call can unlock without advancing but cannot take
    // progress back.
    Call(online_, "POST", "achievements",
                        DumpCompact(OrderedJson{{"id", id}, {"steps", std::max(steps, 0)}, {"unlock", unlock}}),
                        [done](long status, const std::string&) {
                            if (done) done(Ok(status));
                        });
}

} // namespace Platform
