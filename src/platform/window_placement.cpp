/*
 * Reads and writes the window's placement as a small JSON object. Load reads the whole file and
 * hands the text to Parse, which accepts it only when all five values are present, of the right
 * kind and, for the numbers, in range. ToJson writes the same five keys, so what Save stores can
 * be read back as long as the numbers are within those limits.
 */
#include "platform/window_placement.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/json.h"
#include "platform/logger.h"
#include "platform/paths.h"

namespace Platform {

std::string WindowPlacement::DefaultFile() { return Paths::StateDir() + "/window.json"; }

// Stops at the first bad field and puts the reason in why, which is untouched on success. A width
// of 100, for example, is refused because kMinSize is 180.
std::optional<WindowPlacement> WindowPlacement::Parse(const std::string& text, std::string* why) {
    auto fail = [why](const std::string& reason) -> std::optional<WindowPlacement> {
        if (why) *why = reason;
        return std::nullopt;
    };
    const std::optional<OrderedJson> doc = ParseJson(text);
    if (!doc || !doc->is_object()) return fail("not a JSON object");
    WindowPlacement placement;
    struct Field {
        const char* name;
        int* out;
        int min, max;
    };
    const Field fields[] = {
        {"x", &placement.x, -kMaxOffset, kMaxOffset},
        {"y", &placement.y, -kMaxOffset, kMaxOffset},
        {"width", &placement.width, kMinSize, kMaxSize},
        {"height", &placement.height, kMinSize, kMaxSize},
    };
    for (const Field& f : fields) {
        const auto it = doc->find(f.name);
        if (it == doc->end() || !it->is_number_integer()) return fail(std::string("'") + f.name + "' is not a whole number");
        // Held as long long until the range check, so a value too big for int is refused rather
        // than cut down by the cast.
        const long long v = it->get<long long>();
        if (v < f.min || v > f.max) return fail(std::string("'") + f.name + "' is out of range");
        *f.out = static_cast<int>(v);
    }
    const auto full = doc->find("fullScreen");
    if (full == doc->end() || !full->is_boolean()) return fail("'fullScreen' is not true or false");
    placement.fullScreen = full->get<bool>();
    return placement;
}

std::optional<WindowPlacement> WindowPlacement::Load(const std::string& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    std::optional<WindowPlacement> placement = Parse(text.str(), &why);
    if (!placement) Debug::LogErrorf("Window: {} is damaged ({}); the window opens at its default place", file, why);
    return placement;
}

std::string WindowPlacement::ToJson() const {
    OrderedJson doc = OrderedJson::object();
    doc["x"] = x;
    doc["y"] = y;
    doc["width"] = width;
    doc["height"] = height;
    doc["fullScreen"] = fullScreen;
    return DumpCompact(doc);
}

bool WindowPlacement::Save(const std::string& file) const {
    const std::string temp = file + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << ToJson() << '\n';
        if (!out.flush()) {
            Debug::LogErrorf("Window: cannot write {}", temp);
            return false;
        }
    }
    // The stream has closed with the block above, so the complete text is written before the
    // rename. file itself changes only here, so a failed write leaves the earlier one as it was.
    std::error_code error;
    std::filesystem::rename(temp, file, error);
    if (error) {
        Debug::LogErrorf("Window: cannot replace {}: {}", file, error.message());
        std::filesystem::remove(temp, error);
        return false;
    }
    return true;
}

} // namespace Platform
