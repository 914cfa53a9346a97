// Resources by path without extension under assets/ ("text/level/season1_5x5_1",
// "sound/sfx/drum_2"). The file on disk may carry an extension. Roots searched in
// order: those set with SetRoots, else assets/ next to the binary (in the build
// tree a link to the source tree's assets/), then ../share/wordlace from the
// binary's folder (an installed game).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Platform {

class Resources {
public:
    static void SetRoots(std::vector<std::string> roots);
    static const std::vector<std::string>& Roots();

    // The disk file for a resource path, trying the path as given and then with
    // any extension; nothing when not found.
    static std::optional<std::string> Find(const std::string& path);
    static std::optional<std::string> LoadText(const std::string& path);
    static std::optional<std::vector<unsigned char>> LoadBytes(const std::string& path);
};

} // namespace Platform
