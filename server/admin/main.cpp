// wordlace-admin: the operator's command line for a running wordlace-server.
//
// It reads the server's address and the operator key from the same settings
// as the server (settings file, WORDLACE_SERVER_* variables); the key is
// never taken from the command line, where other users could see it.
#include "message_record.h"
#include "settings.h"
#include "tree_path.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <exception>
#include <map>
#include <set>

using namespace OnlineService;
using Json = nlohmann::ordered_json;

namespace {

// Main prints this through a "%s" format, so a percent sign in the text would stay plain text. The
// raw string ends at the first closing parenthesis followed by a double quote, so the help must
// not contain that pair. The command words here have to match the strings Run compares against.
constexpr const char* kUsage = R"(Usage: wordlace-admin [--settings FILE] [--server HOST:PORT] COMMAND

Commands:
  message send --to UID|all --msg TEXT [--cash N] [--type 1|2|4|5] [--url URL]
               [--accept TEXT] [--expire-days N] [--hint N] [--tm "YYYY-MM-DD HH:MM:SS"] [--id ID]
      Posts an inbox message to one user, or to every user with --to all.
      --type 1 coin gift (default), 2 coin gift with a link, 4 report link, 5 review link.
      --tm is the local time from which the message shows (default now); it
      expires --expire-days days later (default 7).
  message list UID              Shows a user's messages.
  message delete UID ID         Deletes one message.
  user show UID                 Shows a user's progress record.
  user revoke UID               Ends the user's sessions: refresh tokens at once,
                                ID tokens within seconds.
  config get                    Shows the remote configuration.
  config set NAME VALUE         Sets one remote-configuration value.
  config unset NAME             Removes one.
  push send --to /topics/all|UID --title TEXT --body TEXT
      Stores a push notification for the topic's subscribers or one user.
  events                        Shows how many analytics events arrived, per day and name.
  ads add --kind banner|interstitial|rewarded --title TEXT --link URL --picture URL
          [--text TEXT] [--seconds N] [--weight N]
      Adds a house-advert campaign; a rewarded one needs --seconds (1 to 60).
      The server picks among a kind's campaigns by weight (default 1).
  ads list                      Shows the campaigns with their impressions.
  ads remove ID                 Removes one campaign.
  store list                    Shows the store's catalogue.
  store set ID --kind consumable|non_consumable --price 1.99 --currency USD [--title TEXT]
      Adds a product to the catalogue or changes it (the game's product ids
      are in its tables). Purchases run in sandbox mode: approved, no money taken.
  store remove ID               Takes a product out of the catalogue.

The server address comes from WORDLACE_SERVER_ADDRESS and WORDLACE_SERVER_PORT
(or the settings file) unless --server is given; the operator key only from
WORDLACE_SERVER_OPERATOR_KEY or the settings file.
)";

// Thrown while arguments are read, before any request goes out. It has no std::exception base, so
// Main catches it by its own type, prints the message and returns 2.
struct UsageError {
    std::string message;
};

// "--name value" options after the positional words of a command.
class Options {
public:
    // Reads strict pairs starting at index from. With the words message, send, --to, all and from
    // = 2, it stores "all" under "to". The second word of a pair is taken as it stands, even when
    // it begins with a dash, so "--hint -5" parses here and the sign is left for the caller to
    // check. No words after from gives an empty set of options.
    Options(const std::vector<std::string>& args, std::size_t from) {
        for (std::size_t i = from; i < args.size(); i += 2) {
            if (!args[i].starts_with("--") || i + 1 == args.size()) {
                throw UsageError{"expected --option value, got " + args[i]};
            }
            // A repeated option overwrites the earlier value, so the last one wins.
            values_[args[i].substr(2)] = args[i + 1];
        }
    }
    // Looking a name up is also what marks it as known: RefuseUnknown reports any stored option
    // that was never asked for here. Required and Number go through this method for that reason.
    std::optional<std::string> Text(const std::string& name) {
        const auto found = values_.find(name);
        if (found == values_.end()) {
            return std::nullopt;
        }
        used_.insert(name);
        return found->second;
    }
    std::string Required(const std::string& name) {
        auto value = Text(name);
        if (!value) {
            throw UsageError{"--" + name + " is required"};
        }
        return *value;
    }
    // The fallback applies only when the option is absent; a value that is present but unreadable
    // is an error.
    int Number(const std::string& name, int fallback) {
        const auto text = Text(name);
        if (!text) {
            return fallback;
        }
        int value = 0;
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
        // from_chars stops at the first character that does not fit, so "12x" parses as 12 with
        // end before the x and is refused by the second test. An empty value, a leading plus sign
        // or space, and a number too large for int are refused through error. A minus sign is
        // accepted.
        if (error != std::errc() || end != text->data() + text->size()) {
            throw UsageError{"--" + name + " must be a whole number"};
        }
        return value;
    }
    // Call it after the last lookup and before the request. Earlier, it would refuse valid options
    // that have not been read yet; later, a misspelt option would no longer stop the command.
    void RefuseUnknown() const {
        for (const auto& [name, value] : values_) {
            if (!used_.contains(name)) {
                throw UsageError{"unknown option --" + name};
            }
        }
    }

private:
    // Keyed by the name without its two dashes.
    std::map<std::string, std::string> values_;
    // Names from values_ that a command has looked up so far.
    std::set<std::string> used_;
};

// Checks a word that is about to become part of a URL path or a key, and hands it back so the
// check can sit inside the expression that builds the request. Because it throws, Call is not
// reached with a refused value.
std::string Segment(const std::string& value, const char* what) {
    if (!IsValidSegment(value)) {
        throw UsageError{std::string(what) + " must be 1-128 of A-Z a-z 0-9 _ -"};
    }
    return value;
}

// Product ids may hold dots ("wordlace.coins.small"), which a tree segment may not.
std::string ProductSegment(const std::string& value) {
    // The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be
    // where char is signed.
    const bool ok = !value.empty() && value.size() <= 128 && std::all_of(value.begin(), value.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    });
    if (!ok) {
        throw UsageError{"a product ID is 1-128 of A-Z a-z 0-9 . _ -"};
    }
    return value;
}

// Holds the connection settings and the operator key for one run. Building it sends nothing; the
// connection is opened when Call makes its request.
class Admin {
public:
    Admin(const std::string& host, int port, std::string key) : client_(host, port), key_(std::move(key)) {
        // A server that does not accept within 5 seconds, or an answer that stalls for 60, ends as
        // a failed result, which Call reports as no answer.
        client_.set_connection_timeout(5);
        client_.set_read_timeout(60);
    }

    // Prints the answer; returns the exit code.
    int Call(const std::string& method, const std::string& path, const std::string& body = "") {
        const httplib::Headers headers = {{"Authorization", "Operator " + key_}};
        // The body goes out with PUT and POST only; for GET and for the last branch, which any
        // other method name reaches as DELETE, it is ignored.
        httplib::Result result = method == "GET" ? client_.Get(path, headers)
            : method == "PUT"                    ? client_.Put(path, headers, body, "application/json")
            : method == "POST"                   ? client_.Post(path, headers, body, "application/json")
                                                 : client_.Delete(path, headers);
        // No HTTP answer arrived at all. A timeout after the request was sent ends here too, so
        // the command may still have taken effect on the server.
        if (!result) {
            std::fprintf(stderr, "wordlace-admin: no answer from the server (%s)\n", httplib::to_string(result.error()).c_str());
            return 1;
        }
        // With exceptions turned off, a body that is not JSON gives a discarded value instead of a
        // throw, and the code below falls back to the raw text.
        const Json answer = Json::parse(result->body, nullptr, false);
        if (result->status != 200) {
            // The order of these tests matters: contains has to succeed before the const lookup,
            // which requires the key to exist, and the type test keeps get from throwing.
            const std::string reason = answer.is_object() && answer.contains("error") && answer["error"].is_string()
                ? answer["error"].get<std::string>()
                : result->body;
            std::fprintf(stderr, "wordlace-admin: the server refused (%d): %s\n", result->status, reason.c_str());
            return 1;
        }
        // The string made by dump lives until the whole printf call ends, so its c_str pointer
        // stays valid while it is printed. The ordered Json type keeps the fields in the server's
        // order.
        std::printf("%s\n", answer.is_discarded() ? result->body.c_str() : answer.dump(2).c_str());
        return 0;
    }

private:
    httplib::Client client_;
    std::string key_;
};

// Fills the fields from the options, checks them all, then sends. Where an option is missing,
// type, expireDay and accept keep the value MessageFields starts with.
int MessageSend(Admin& admin, Options options) {
    MessageFields fields;
    const std::string to = options.Required("to");
    fields.msg = options.Required("msg");
    fields.type = options.Number("type", fields.type);
    if (!IsOperatorMessageType(fields.type)) {
        throw UsageError{"--type must be 1, 2, 4 or 5"};
    }
    fields.cash = options.Number("cash", 0);
    fields.hint = options.Number("hint", 0);
    fields.expireDay = options.Number("expire-days", fields.expireDay);
    if (fields.cash < 0 || fields.hint < 0 || fields.expireDay < 0) {
        throw UsageError{"--cash, --hint and --expire-days must not be negative"};
    }
    fields.url = options.Text("url").value_or("");
    fields.accept = options.Text("accept").value_or(fields.accept);
    // One clock reading serves both the default show time and the generated ID.
    const std::time_t now = std::time(nullptr);
    fields.tm = options.Text("tm").value_or(LocalTimeText(now));
    if (!ParseLocalTimeText(fields.tm)) {
        throw UsageError{"--tm must be a local time YYYY-MM-DD HH:MM:SS"};
    }
    // With --id given, repeating a send to one user addresses the same message path again instead
    // of a new one.
    const std::string id = Segment(options.Text("id").value_or(NewMessageId(now)), "--id");
    options.RefuseUnknown();
    const Json message = MessageJson(fields);
    // Tested before the UID check, so "all" always means the broadcast. There the ID travels in
    // the body; for one user it is part of the path.
    if (to == "all") {
        return admin.Call("POST", "/admin/broadcast", Json{{"id", id}, {"message", message}}.dump());
    }
    return admin.Call("PUT", "/messages/" + Segment(to, "--to") + "/" + id + ".json", message.dump());
}

// Turns the words into one HTTP request and returns Call's exit code. Commands with fixed
// arguments check the count first; those with options leave that to Options and RefuseUnknown.
int Run(Admin& admin, const std::vector<std::string>& words) {
    // A missing word reads as empty, so the comparisons below need no length checks of their own.
    auto word = [&](std::size_t i) { return i < words.size() ? words[i] : std::string(); };
    auto exactly = [&](std::size_t count) {
        if (words.size() != count) {
            throw UsageError{"wrong number of arguments for " + word(0) + " " + word(1)};
        }
    };
    // Handled before the two-word commands, because joining it with a missing second word would
    // give "events " with a trailing space.
    if (word(0) == "events") {
        exactly(1);
        return admin.Call("GET", "/events/counts");
    }
    const std::string command = word(0) + " " + word(1);
    if (command == "message send") {
        return MessageSend(admin, Options(words, 2));
    }
    if (command == "message list") {
        exactly(3);
        return admin.Call("GET", "/messages/" + Segment(word(2), "UID") + ".json");
    }
    if (command == "message delete") {
        exactly(4);
        return admin.Call("DELETE", "/messages/" + Segment(word(2), "UID") + "/" + Segment(word(3), "ID") + ".json");
    }
    if (command == "user show") {
        exactly(3);
        return admin.Call("GET", "/users/" + Segment(word(2), "UID") + ".json");
    }
    if (command == "user revoke") {
        exactly(3);
        return admin.Call("POST", "/admin/revoke", Json{{"uid", Segment(word(2), "UID")}}.dump());
    }
    if (command == "config get") {
        exactly(2);
        return admin.Call("GET", "/config");
    }
    if (command == "config set") {
        exactly(4);
        // The value is sent as a JSON string whatever it looks like: 5 on the command line arrives
        // as "5".
        return admin.Call("PUT", "/config", Json{{Segment(word(2), "NAME"), word(3)}}.dump());
    }
    if (command == "config unset") {
        exactly(3);
        // Same request as config set, with null in place of the value to mean removal.
        return admin.Call("PUT", "/config", Json{{Segment(word(2), "NAME"), nullptr}}.dump());
    }
    if (command == "ads add") {
        Options options(words, 2);
        // A braced list is evaluated left to right, so with several required options missing, kind
        // is the first one reported. The values go out as typed, and a refusal by the server comes
        // back through Call.
        Json body{{"kind", options.Required("kind")}, {"title", options.Required("title")},
                  {"link", options.Required("link")}, {"picture", options.Required("picture")},
                  {"text", options.Text("text").value_or("")}, {"weight", options.Number("weight", 1)}};
        // The key is sent only when the option was given, which keeps an absent --seconds distinct
        // from 0.
        if (options.Text("seconds")) {
            body["seconds"] = options.Number("seconds", 0);
        }
        options.RefuseUnknown();
        return admin.Call("POST", "/ads", body.dump());
    }
    if (command == "ads list") {
        exactly(2);
        return admin.Call("GET", "/ads");
    }
    if (command == "ads remove") {
        exactly(3);
        return admin.Call("DELETE", "/ads/" + Segment(word(2), "ID"));
    }
    if (command == "store list") {
        exactly(2);
        return admin.Call("GET", "/store/products");
    }
    if (command == "store set") {
        // Checked before Options, which starts at the fourth word and would otherwise complain
        // about a missing --kind when the product ID is what is absent.
        if (words.size() < 3) {
            throw UsageError{"store set needs a product ID"};
        }
        Options options(words, 3);
        // The price stays text, so 1.99 reaches the server digit for digit and not as a binary
        // fraction.
        Json body{{"kind", options.Required("kind")}, {"price", options.Required("price")},
                  {"currency", options.Required("currency")}};
        if (auto title = options.Text("title")) {
            body["title"] = *title;
        }
        options.RefuseUnknown();
        return admin.Call("PUT", "/store/products/" + ProductSegment(word(2)), body.dump());
    }
    if (command == "store remove") {
        exactly(3);
        return admin.Call("DELETE", "/store/products/" + ProductSegment(word(2)));
    }
    if (command == "push send") {
        Options options(words, 2);
        // The target is not passed through Segment, since a topic such as /topics/all contains
        // slashes; it travels in the body, not in the path.
        const Json body{{"to", options.Required("to")}, {"title", options.Required("title")}, {"body", options.Required("body")}};
        options.RefuseUnknown();
        return admin.Call("POST", "/push/send", body.dump());
    }
    throw UsageError{words.empty() ? "no command" : "unknown command " + command};
}

// Returns 2 for bad settings, a bad address or bad usage, and otherwise the code from Call. It
// takes args by value because it removes --server from them.
int Main(std::vector<std::string> args) {
    std::optional<std::string> server;
    // --server and its value are cut out before LoadSettings sees the arguments. The bound i + 1
    // guarantees that a value follows.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--server") {
            server = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
    }
    // Answered before the settings are loaded, so it works without a settings file or key.
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("wordlace-admin %s\n", WORDLACE_VERSION);
        return 0;
    }
    std::vector<std::string> words;
    // The command's own words come back through the last argument, and Run works on those instead
    // of on args.
    const SettingsLoad load = LoadSettings(args, ProcessEnvironment(), &words);
    if (load.help) {
        std::printf("%s", kUsage);
        return 0;
    }
    if (!load.settings) {
        std::fprintf(stderr, "wordlace-admin: %s\n", load.error.c_str());
        return 2;
    }
    const Settings& settings = *load.settings;
    // Checked after the help text, so --help needs no key.
    if (settings.operatorKey.empty()) {
        std::fprintf(stderr, "wordlace-admin: no operator key; set WORDLACE_SERVER_OPERATOR_KEY or operator_key in the settings file\n");
        return 2;
    }
    std::string host = settings.address == "0.0.0.0" ? "127.0.0.1" : settings.address == "::" ? "::1" : settings.address;
    int port = settings.port;
    if (server) {
        // The last colon separates the port, so "::1:8080" gives host "::1" and port 8080. No
        // colon at all is turned into a parse error, which lets the one test below cover both
        // cases.
        const std::size_t colon = server->rfind(':');
        const auto [end, error] = colon == std::string::npos
            ? std::from_chars_result{nullptr, std::errc::invalid_argument}
            : std::from_chars(server->data() + colon + 1, server->data() + server->size(), port);
        // Refuses leftovers such as 80x as well as 0, negative numbers and anything above 65535.
        if (error != std::errc() || end != server->data() + server->size() || port <= 0 || port > 65535) {
            std::fprintf(stderr, "wordlace-admin: --server wants HOST:PORT\n");
            return 2;
        }
        host = server->substr(0, colon);
    }
    try {
        Admin admin(host, port, settings.operatorKey);
        // Must stay inside this try: a UsageError that reached main would match only its catch-all
        // and lose its message.
        return Run(admin, words);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "wordlace-admin: %s (see --help)\n", e.message.c_str());
        return 2;
    }
}

} // namespace

int main(int argc, char** argv) {
    // Whatever else goes wrong (memory, a library's own error) ends with a
    // message and a failure status, never a bare terminate.
    try {
        return Main(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wordlace-admin: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "wordlace-admin: unexpected error\n");
    }
    // Both handlers end with 1, the same status as a failed request, which keeps 2 for usage and
    // settings errors.
    return 1;
}
