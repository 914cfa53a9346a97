// Settings of the build and the machine (database address, webhook address,
// advert test device, ...): a WORDLACE_<NAME> environment variable wins over
// the member <name> of $XDG_CONFIG_HOME/wordlace/settings.json. Values are
// never logged; only the names of missing or unreadable settings are.
#pragma once

#include <optional>
#include <string>

namespace Platform {

class Settings {
public:
    // "database_url" reads WORDLACE_DATABASE_URL, then settings.json's
    // "database_url" (a string, or a number/bool written as text).
    static std::optional<std::string> Get(const std::string& name);
    static std::string GetOr(const std::string& name, const std::string& fallback);

    // Reads settings from this file instead of the config dir's (tests);
    // "" returns to the default. Drops the cached file.
    static void SetFile(const std::string& path);
    static std::string File();
};

} // namespace Platform
