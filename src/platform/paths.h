// Where the game keeps its files: data (the store, the share picture), cache,
// logs and shared pictures. By default the XDG directories
// ($XDG_DATA_HOME/wordlace, ...); --data-dir DIR overrides them: data in DIR,
// cache in DIR/cache, logs in DIR/state, pictures in DIR/pictures (tests use a
// temp dir).
#pragma once

#include <string>

namespace Platform {

class Paths {
public:
    static std::string DataDir();   // $XDG_DATA_HOME/wordlace or ~/.local/share/wordlace
    static std::string CacheDir();  // $XDG_CACHE_HOME/wordlace or ~/.cache/wordlace
    static std::string StateDir();  // $XDG_STATE_HOME/wordlace or ~/.local/state/wordlace
    static std::string ConfigDir(); // $XDG_CONFIG_HOME/wordlace or ~/.config/wordlace

    // Where shared pictures go: the user's pictures folder (XDG_PICTURES_DIR,
    // from the environment or user-dirs.dirs, else ~/Pictures) + "/Wordlace";
    // with a data-dir override, DIR/pictures.
    static std::string PicturesDir();

    // The store's file in the data dir.
    static std::string PrefsFile();

    // Data in dir, cache and state under it ("" returns to the XDG defaults).
    // The config dir stays where it is: settings belong to the machine.
    static void SetDataDirOverride(const std::string& dir);

    // Creates dir and its parents; false (and a logged error) when it cannot.
    static bool EnsureDir(const std::string& dir);
};

} // namespace Platform
