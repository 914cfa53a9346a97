/*
 * Works out each directory from the data-dir override first and the environment second. Nothing is
 * cached, so a changed override or variable shows in the next call, while paths handed out earlier
 * stay as they were. The override is shared by all threads behind one mutex. The path functions
 * only build strings; creating a directory takes a separate call to EnsureDir.
 */
#include "platform/paths.h"

#include "platform/logger.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

namespace Platform {
namespace {

// A function-local static is constructed on first use, so the lock also works for calls made
// during static initialisation.
std::mutex& OverrideMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& Override() {
    static std::string dir;
    return dir;
}

// Returns a copy made under the lock; a reference would let the caller read the string while
// SetDataDirOverride changes it.
std::string CurrentOverride() {
    std::lock_guard lock(OverrideMutex());
    return Override();
}

// $variable/wordlace, or $HOME/homeRelative/wordlace when the variable is unset
// or not absolute (the XDG rule).
std::string XdgDir(const char* variable, const char* homeRelative) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return std::string(value) + "/wordlace";
    const char* home = std::getenv("HOME");
    // Without an absolute HOME the base is /tmp, so the data dir becomes
    // /tmp/.local/share/wordlace.
    const std::string base = (home && home[0] == '/') ? home : "/tmp";
    return base + "/" + homeRelative + "/wordlace";
}

// sub empty: the override dir itself.
std::string UnderOverrideOr(const char* sub, const char* variable, const char* homeRelative) {
    const std::string dir = CurrentOverride();
    // With the override /t, sub "cache" gives /t/cache and an empty sub gives /t.
    if (!dir.empty()) return *sub ? dir + "/" + sub : dir;
    return XdgDir(variable, homeRelative);
}

// The pictures folder of user-dirs.dirs: a line XDG_PICTURES_DIR="$HOME/..." or "/...".
std::string PicturesFromUserDirs(const std::string& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string file = (config && config[0] == '/' ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=\"";
    while (std::getline(in, line)) {
        // The key ends in a quote itself, so the length test makes sure the closing quote is a
        // second one and keeps the subtraction below from wrapping. For
        // XDG_PICTURES_DIR="$HOME/Bilder" the key takes 18 of 31 characters, leaving the 12 of
        // $HOME/Bilder.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0) value.replace(0, 5, home);
        // The first absolute value wins; a relative or empty one is passed over and the search
        // goes on.
        if (!value.empty() && value[0] == '/') return value;
    }
    // Also the result when the file cannot be opened, since the first getline then fails.
    return {};
}

} // namespace

std::string Paths::PicturesDir() {
    const std::string dir = CurrentOverride();
    if (!dir.empty()) return dir + "/pictures";
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && env[0] == '/') return std::string(env) + "/Wordlace";
    const char* homeEnv = std::getenv("HOME");
    const std::string home = (homeEnv && homeEnv[0] == '/') ? homeEnv : "/tmp";
    const std::string fromFile = PicturesFromUserDirs(home);
    // An empty answer from the file means no usable entry, and the Pictures folder under home
    // takes its place.
    return (fromFile.empty() ? home + "/Pictures" : fromFile) + "/Wordlace";
}

std::string Paths::DataDir() { return UnderOverrideOr("", "XDG_DATA_HOME", ".local/share"); }
std::string Paths::CacheDir() { return UnderOverrideOr("cache", "XDG_CACHE_HOME", ".cache"); }
std::string Paths::StateDir() { return UnderOverrideOr("state", "XDG_STATE_HOME", ".local/state"); }
std::string Paths::ConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config"); }

std::string Paths::PrefsFile() { return DataDir() + "/prefs.sqlite"; }

void Paths::SetDataDirOverride(const std::string& dir) {
    std::lock_guard lock(OverrideMutex());
    Override() = dir;
}

bool Paths::EnsureDir(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    // Tests the error and not the return value, because create_directories also returns false when
    // the directory already exists.
    if (error) {
        Debug::LogErrorf("Cannot create directory {}: {}", dir, error.message());
        return false;
    }
    return true;
}

} // namespace Platform
