/*
 * Looks a setting up in the environment first and then in a JSON file that is read on first need
 * and kept in memory. One mutex guards the cached document and the file override; the functions
 * ending in Locked expect the caller to hold it. SetFile only marks the cache stale, and the next
 * Get that reaches the file reads it.
 */
#include "platform/settings.h"

#include "platform/json.h"
#include "platform/logger.h"
#include "platform/paths.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace Platform {
namespace {

struct SettingsState {
    std::mutex mutex;
    std::string fileOverride;
    bool loaded = false;
    OrderedJson document = OrderedJson::object();
};

SettingsState& State() {
    static SettingsState state;
    return state;
}

std::string EnvName(const std::string& name) {
    std::string env = "WORDLACE_";
    // toupper is undefined for negative char values, hence the cast through unsigned char.
    for (char c : name) env += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return env;
}

std::string FileLocked(const SettingsState& state) {
    return state.fileOverride.empty() ? Paths::ConfigDir() + "/settings.json" : state.fileOverride;
}

void LoadLocked(SettingsState& state) {
    if (state.loaded) return;
    // Set before reading, so a missing or broken file is not tried again on each Get.
    state.loaded = true;
    state.document = OrderedJson::object();
    const std::string path = FileLocked(state);
    std::ifstream in(path, std::ios::binary);
    if (!in) return; // no settings file is normal
    std::stringstream text;
    text << in.rdbuf();
    std::optional<OrderedJson> parsed = ParseJson(text.str());
    if (!parsed || !parsed->is_object()) {
        Debug::LogErrorf("Settings file {} is not a JSON object; ignoring it", path);
        return;
    }
    state.document = std::move(*parsed);
}

} // namespace

std::optional<std::string> Settings::Get(const std::string& name) {
    // A variable set to the empty string counts as set and hides the file's value.
    if (const char* env = std::getenv(EnvName(name).c_str())) return std::string(env);
    SettingsState& state = State();
    std::lock_guard lock(state.mutex);
    LoadLocked(state);
    auto it = state.document.find(name);
    if (it == state.document.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    // Numbers and booleans come back as their JSON text: 8080 as "8080", true as "true".
    if (it->is_primitive()) return it->dump();
    Debug::LogWarningf("Setting {} is not a text or number; ignoring it", name);
    return std::nullopt;
}

std::string Settings::GetOr(const std::string& name, const std::string& fallback) {
    return Get(name).value_or(fallback);
}

void Settings::SetFile(const std::string& path) {
    SettingsState& state = State();
    std::lock_guard lock(state.mutex);
    state.fileOverride = path;
    state.loaded = false;
}

std::string Settings::File() {
    SettingsState& state = State();
    std::lock_guard lock(state.mutex);
    return FileLocked(state);
}

} // namespace Platform
