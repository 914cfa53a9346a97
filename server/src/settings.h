// The server's settings: built-in defaults, then a JSON settings file, then
// WORDLACE_SERVER_* environment variables, later ones winning. The operator
// key has no default: without one, operator access is off.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace OnlineService {

struct Settings {
    std::string address = "127.0.0.1";
    int port = 8765;
    std::string dataDir;
    std::string operatorKey; // never logged
    std::string receiptKey;  // signs store receipts; never logged. Empty: no purchases
    std::string storage = "sqlite"; // or "postgresql"
    std::string sqliteSync = "normal"; // or "full": each SQLite commit on disk before its answer
    std::string postgresUrl;        // never logged (may hold a password)
    int postgresConnections = 0;    // 0 until loaded: then as many as `threads`
    int tokenLifetime = 3600; // seconds an ID token is valid
    std::size_t maxBody = 1024 * 1024;
    int threads = 64;                // request threads; idle connections hold none
    int maxConnections = 10000;
    int maxConnectionsPerAddress = 256;
    int headTimeout = 10;            // seconds for a request's head
    int bodyTimeout = 30;            // seconds for its body
    int idleTimeout = 60;            // seconds a kept-alive connection may wait
    std::size_t userQuota = 8 * 1024 * 1024; // bytes a user may keep in the tree
    int userWriteRate = 10;          // writes a second per user (bursts of 10x); 0: no limit
    int signupRate = 20;             // sign-ups a minute per client address; 0: no limit
    int refreshLifetime = 180 * 86400; // seconds an unused refresh token stays valid
    bool accessLog = true;
    // The word lists that display names are checked against (one *.txt a topic).
    std::string sensitiveDir = WORDLACE_SERVER_SENSITIVE_DIR;
    std::string settingsFile; // the file that was read, if any
};

struct SettingsLoad {
    std::optional<Settings> settings;
    std::string error;
    bool help = false;
    std::vector<std::string> warnings;
};

// Looks up an environment variable.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
EnvLookup ProcessEnvironment();

// `args` are the command-line arguments after the program name: --help and
// --settings FILE. `extraArgs` (may be null) collects the arguments left over
// for the caller instead of refusing them.
SettingsLoad LoadSettings(const std::vector<std::string>& args, const EnvLookup& env,
                          std::vector<std::string>* extraArgs = nullptr);

// One line per setting: its environment variable, file key, default, meaning.
std::string SettingsHelp();

} // namespace OnlineService
