// WindowPlacement: the window's size, position and full-screen state, kept
// in the state folder between runs ("window.json"). A missing file gives
// nothing; a damaged one (not JSON, values of the wrong kind or out of range)
// is logged with the file's name and also gives nothing, so the window opens
// at its defaults.
#pragma once

#include <optional>
#include <string>

namespace Platform {

struct WindowPlacement {
    static constexpr int kMinSize = 180;
    static constexpr int kMaxSize = 16384;
    static constexpr int kMaxOffset = 32768;

    int x = 0, y = 0;  // desktop pixels of the top-left corner
    int width = 0, height = 0;
    bool fullScreen = false;

    bool operator==(const WindowPlacement&) const = default;

    // The file in the state folder.
    static std::string DefaultFile();
    static std::optional<WindowPlacement> Parse(const std::string& text, std::string* why = nullptr);
    static std::optional<WindowPlacement> Load(const std::string& file);
    std::string ToJson() const;
    // Written whole through a temporary file; false (logged) when it cannot be.
    bool Save(const std::string& file) const;
};

} // namespace Platform
