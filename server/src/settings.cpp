/*
 * Gathers the server's settings from a JSON file and the environment, with one table describing
 * each setting's names, help text and setter. Both sources are turned into text and go through the
 * same setters, so a value is checked alike wherever it comes from. LoadSettings applies the file
 * first and the environment over it, then fills in values that depend on others. Errors and
 * warnings are returned as text in the result, and the settings are handed over only when
 * everything succeeded. SettingsHelp prints the same table.
 */
#include "settings.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace OnlineService {

namespace {

// Sets one field from text; answers an error message or "".
using Setter = std::function<std::string(Settings&, const std::string&)>;

// The defaultText is only printed by the help; nothing parses it. The working default is whatever
// a fresh Settings holds, so the two must be kept in step by hand.
struct Entry {
    const char* key;
    const char* env;
    const char* defaultText;
    const char* meaning;
    Setter set;
};

// The range is checked on a long long before the cast, so low and high must both fit the field's
// type; otherwise an accepted value could change when stored.
template <typename T>
Setter NumberSetter(T Settings::*field, long long low, long long high) {
    return [=](Settings& s, const std::string& text) -> std::string {
        long long value = 0;
        // from_chars takes no leading space or plus sign and reports overflow as an error. It
        // stops at the first character that is no digit, so "10s" parses as 10 but leaves end
        // short of the text, which is why end is compared too.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
            return fmt::format("must be a whole number from {} to {}", low, high);
        }
        s.*field = static_cast<T>(value);
        return "";
    };
}

// Empty text is an error unless mayBeEmpty is set, as it is for the two keys, where empty means
// the feature is off. A variable that is set but empty is therefore refused for the other text
// settings, not treated as unset.
Setter TextSetter(std::string Settings::*field, bool mayBeEmpty = false) {
    return [=](Settings& s, const std::string& text) -> std::string {
        if (text.empty() && !mayBeEmpty) {
            return "must not be empty";
        }
        s.*field = text;
        return "";
    };
}

// Built once, on the first call. The row order is the order of the help and of applying the
// environment. A new setting needs one row here, with a key and a variable of its own, since the
// file lookup takes the first row that matches.
const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = {
        {"address", "WORDLACE_SERVER_ADDRESS", "127.0.0.1", "address to listen on (loopback unless you mean otherwise)",
         TextSetter(&Settings::address)},
        {"port", "WORDLACE_SERVER_PORT", "8765", "TCP port; 0 picks a free one (see the \"listening on\" line)",
         NumberSetter(&Settings::port, 0, 65535)},
        {"data_dir", "WORDLACE_SERVER_DATA_DIR", "$XDG_DATA_HOME/wordlace-server", "where the SQLite database lives",
         TextSetter(&Settings::dataDir)},
        {"operator_key", "WORDLACE_SERVER_OPERATOR_KEY", "(none: operator access off)",
         "secret for \"Authorization: Operator <key>\"; use 32+ random characters", TextSetter(&Settings::operatorKey, true)},
        {"receipt_key", "WORDLACE_SERVER_RECEIPT_KEY", "(none: the store sells nothing)",
         "secret that signs store receipts (HMAC-SHA256); the game's store_receipt_key must match; use 32+ random characters",
         TextSetter(&Settings::receiptKey, true)},
        {"storage", "WORDLACE_SERVER_STORAGE", "sqlite", "sqlite or postgresql",
         [](Settings& s, const std::string& text) -> std::string {
             // The match is exact, so "SQLite" is refused. Whether postgresql also has its
             // connection string can't be judged here, because that may come from a source applied
             // later; LoadSettings checks it at the end.
             if (text != "sqlite" && text != "postgresql") {
                 return "must be sqlite or postgresql";
             }
             s.storage = text;
             return "";
         }},
        {"sqlite_sync", "WORDLACE_SERVER_SQLITE_SYNC", "normal",
         "normal: a confirmed write survives the server being killed; full: also a power loss (each commit waits for the disk)",
         [](Settings& s, const std::string& text) -> std::string {
             if (text != "normal" && text != "full") {
                 return "must be normal or full";
             }
             s.sqliteSync = text;
             return "";
         }},
        {"postgres_url", "WORDLACE_SERVER_POSTGRES_URL", "(none)",
         "libpq connection string, e.g. \"host=db dbname=wordlace user=wordlace\"", TextSetter(&Settings::postgresUrl)},
        {"postgres_connections", "WORDLACE_SERVER_POSTGRES_CONNECTIONS", "as many as threads",
         "PostgreSQL connections per process; a request thread waits for one when all are in use",
         NumberSetter(&Settings::postgresConnections, 1, 1024)},
        {"token_lifetime", "WORDLACE_SERVER_TOKEN_LIFETIME", "3600", "seconds an ID token stays valid",
         NumberSetter(&Settings::tokenLifetime, 1, 86400)},
        {"max_body", "WORDLACE_SERVER_MAX_BODY", "1048576", "largest request body in bytes",
         NumberSetter(&Settings::maxBody, 1024, 64 * 1024 * 1024)},
        {"threads", "WORDLACE_SERVER_THREADS", "64", "request threads (a connection holds one only while it is answered)",
         NumberSetter(&Settings::threads, 4, 1024)},
        {"max_connections", "WORDLACE_SERVER_MAX_CONNECTIONS", "10000", "open client connections in all (more: 503)",
         NumberSetter(&Settings::maxConnections, 16, 1000000)},
        {"max_connections_per_address", "WORDLACE_SERVER_MAX_CONNECTIONS_PER_ADDRESS", "256",
         "open connections from one client address (more: 503)", NumberSetter(&Settings::maxConnectionsPerAddress, 1, 1000000)},
        {"head_timeout", "WORDLACE_SERVER_HEAD_TIMEOUT", "10", "seconds a client has to send a request's head",
         NumberSetter(&Settings::headTimeout, 1, 3600)},
        {"body_timeout", "WORDLACE_SERVER_BODY_TIMEOUT", "30", "seconds a client has to send a request's body",
         NumberSetter(&Settings::bodyTimeout, 1, 3600)},
        {"idle_timeout", "WORDLACE_SERVER_IDLE_TIMEOUT", "60", "seconds a kept-alive connection may wait for its next request",
         NumberSetter(&Settings::idleTimeout, 1, 86400)},
        {"user_quota", "WORDLACE_SERVER_USER_QUOTA", "8388608", "bytes a user may keep under users/<uid> (more: 413)",
         NumberSetter(&Settings::userQuota, 1024, 1LL << 40)},
        {"user_write_rate", "WORDLACE_SERVER_USER_WRITE_RATE", "10",
         "writes a second per user, in bursts of up to ten times that (more: 429); 0: no limit",
         NumberSetter(&Settings::userWriteRate, 0, 1000000)},
        {"signup_rate", "WORDLACE_SERVER_SIGNUP_RATE", "20", "sign-ups a minute per client address (more: 429); 0: no limit",
         NumberSetter(&Settings::signupRate, 0, 1000000)},
        {"refresh_lifetime", "WORDLACE_SERVER_REFRESH_LIFETIME", "15552000 (180 days)",
         "seconds a refresh token stays valid when it is not used", NumberSetter(&Settings::refreshLifetime, 1, 20LL * 365 * 86400)},
        {"sensitive_dir", "WORDLACE_SERVER_SENSITIVE_DIR", WORDLACE_SERVER_SENSITIVE_DIR,
         "folder of the word lists (*.txt) that players' display names are checked against",
         TextSetter(&Settings::sensitiveDir)},
        {"access_log", "WORDLACE_SERVER_ACCESS_LOG", "on", "on: one line per request on stderr (no tokens, no bodies); off",
         [](Settings& s, const std::string& text) -> std::string {
             if (text != "on" && text != "off") {
                 return "must be on or off";
             }
             // Only "on" and "off" get this far, so whatever is not "on" means off.
             s.accessLog = text == "on";
             return "";
         }},
    };
    return entries;
}

// $<xdgVariable>/<below>, else $HOME/<homeFallback>/<below>.
std::optional<std::string> XdgPath(const EnvLookup& env, const char* xdgVariable, const char* homeFallback, const char* below) {
    // An empty variable counts as unset. With XDG_CONFIG_HOME empty and HOME at /home/u, the
    // settings path becomes /home/u/.config/wordlace/server.json.
    if (const auto xdg = env(xdgVariable); xdg && !xdg->empty()) {
        return *xdg + "/" + below;
    }
    if (const auto home = env("HOME"); home && !home->empty()) {
        return *home + "/" + homeFallback + "/" + below;
    }
    // With neither variable there is no path, and the caller decides what that means: no settings
    // file, or an error for the data directory.
    return std::nullopt;
}

// Applies the file; answers an error message or "".
std::string ApplyFile(const std::string& file, Settings& settings, std::vector<std::string>& warnings) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return "cannot read settings file " + file;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The false turns off parse exceptions; broken JSON gives a discarded value, which is not an
    // object, so syntax errors and a wrong top-level type end in the same message below.
    const nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
    if (!document.is_object()) {
        return "settings file " + file + " is not a JSON object";
    }
    for (const auto& item : document.items()) {
        const std::string& key = item.key();
        const auto& value = item.value();
        const auto entry = std::find_if(Entries().begin(), Entries().end(), [&](const Entry& e) { return key == e.key; });
        // Unknown keys stop the load, so a misspelled setting is noticed instead of silently
        // leaving the default in force.
        if (entry == Entries().end()) {
            return fmt::format("settings file {}: unknown setting \"{}\"", file, key);
        }
        std::string valueText;
        // Strings and whole numbers both become text for the setter, so 8765 and "8765" mean the
        // same. Fractions, true, null and nested values are refused.
        if (value.is_string()) {
            valueText = value.get<std::string>();
        } else if (value.is_number_integer()) {
            valueText = value.dump();
        } else {
            return fmt::format("settings file {}: \"{}\" must be a string or a whole number", file, key);
        }
        // Entries before the bad one are already applied to settings by now; that does no harm, as
        // LoadSettings returns the error without handing those settings on.
        if (const std::string error = entry->set(settings, valueText); !error.empty()) {
            return fmt::format("settings file {}: \"{}\" {}", file, key, error);
        }
    }
    // The mask 077 picks the group and other permission bits: mode 0640 leaves 040 and warns, 0600
    // leaves 0 and does not. If stat fails, the warning is skipped and the load goes on.
    struct stat info {};
    if ((document.contains("operator_key") || document.contains("receipt_key")) && ::stat(file.c_str(), &info) == 0 &&
        (info.st_mode & 077) != 0) {
        warnings.push_back("settings file " + file + " holds a key and is readable by others; chmod 600 it");
    }
    settings.settingsFile = file;
    return "";
}

} // namespace

// Keeps unset apart from empty: an unset variable gives nullopt, an empty one gives "", which
// reaches the setters as a value.
EnvLookup ProcessEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
}

// Later sources win: built-in defaults, then the file, then the environment. With extraArgs the
// arguments not known here are collected for the caller; without it the first of them is an error.
// On an error or a help request load.settings is left as it was created.
SettingsLoad LoadSettings(const std::vector<std::string>& args, const EnvLookup& env, std::vector<std::string>* extraArgs) {
    SettingsLoad load;
    Settings settings;
    // The variable is only the starting value; --settings replaces it, and the last one given
    // counts.
    std::optional<std::string> file = env("WORDLACE_SERVER_SETTINGS");
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Returns at once, before any settings file is opened, so help works even when the
        // settings are broken.
        if (args[i] == "--help" || args[i] == "-h") {
            load.help = true;
            return load;
        }
        if (args[i] == "--settings") {
            if (i + 1 == args.size()) {
                load.error = "--settings needs a file";
                return load;
            }
            // Moves past the file name as well, so it is not taken for an argument of its own on
            // the next round.
            file = args[++i];
        } else if (extraArgs) {
            extraArgs->push_back(args[i]);
        } else {
            load.error = "unknown argument " + args[i] + " (see --help)";
            return load;
        }
    }
    // A file named by the user must be readable or the load fails; the default one is optional and
    // is dropped when it does not exist.
    if (!file) {
        file = XdgPath(env, "XDG_CONFIG_HOME", ".config", "wordlace/server.json");
        struct stat info {};
        if (file && ::stat(file->c_str(), &info) != 0) {
            file.reset();
        }
    }
    if (file) {
        if (const std::string error = ApplyFile(*file, settings, load.warnings); !error.empty()) {
            load.error = error;
            return load;
        }
    }
    // Runs after the file so that the environment overrides it: port 9000 in the file and 9100 in
    // the environment gives 9100.
    for (const auto& entry : Entries()) {
        if (const auto value = env(entry.env)) {
            if (const std::string error = entry.set(settings, *value); !error.empty()) {
                load.error = fmt::format("{} {}", entry.env, error);
                return load;
            }
        }
    }
    // Empty can only mean that no source set it, since the setter refuses empty text. The check
    // applies whichever storage is chosen.
    if (settings.dataDir.empty()) {
        const auto dir = XdgPath(env, "XDG_DATA_HOME", ".local/share", "wordlace-server");
        if (!dir) {
            load.error = "no data dir: set WORDLACE_SERVER_DATA_DIR";
            return load;
        }
        settings.dataDir = *dir;
    }
    // Only request threads do storage work, so the pool follows their number.
    if (settings.postgresConnections == 0) {
        // The setter's range begins at 1, so a 0 was not set by either source; with 64 threads the
        // pool gets 64 connections.
        settings.postgresConnections = settings.threads;
    }
    // Checked only now because the storage may be chosen in the file and the connection string
    // given in the environment.
    if (settings.storage == "postgresql" && settings.postgresUrl.empty()) {
        load.error = "storage postgresql needs WORDLACE_SERVER_POSTGRES_URL";
        return load;
    }
    // An empty key means operator access is off and needs no warning. A key of 15 characters warns
    // and one of 16 does not; either way the load succeeds.
    if (!settings.operatorKey.empty() && settings.operatorKey.size() < 16) {
        load.warnings.push_back("the operator key is shorter than 16 characters; a longer random key is much harder to guess");
    }
    if (!settings.receiptKey.empty() && settings.receiptKey.size() < 16) {
        load.warnings.push_back("the receipt key is shorter than 16 characters; a longer random key is much harder to guess");
    }
    load.settings = settings;
    return load;
}

// The width of 38 is a minimum: shorter names are padded to line up, longer ones are printed whole
// and push the rest to the right.
std::string SettingsHelp() {
    std::string out;
    for (const auto& entry : Entries()) {
        out += fmt::format("  {:<38} (file: \"{}\", default {})\n      {}\n", entry.env, entry.key, entry.defaultText, entry.meaning);
    }
    // Added by hand because this variable picks the file and is not a setting itself, so it has no
    // row in Entries.
    out += "  WORDLACE_SERVER_SETTINGS                (or --settings FILE) the JSON settings file;\n"
           "      default $XDG_CONFIG_HOME/wordlace/server.json when it exists\n";
    return out;
}

} // namespace OnlineService
