#include "platform/resources.h"

#include "platform/logger.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace Platform {
namespace {

struct RootsState {
    std::mutex mutex;
    std::vector<std::string> roots;
    bool set = false;
};

RootsState& State() {
    static RootsState state;
    return state;
}

std::string ExecutableDir() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.parent_path().string();
}

// Both roots hang off the executable, so the binary carries no build-machine
// path: the build tree links <build>/assets to the source tree's assets, an
// installed game finds <prefix>/share/wordlace beside <prefix>/bin.
std::vector<std::string> DefaultRoots() {
    std::vector<std::string> roots;
    if (const std::string exeDir = ExecutableDir(); !exeDir.empty()) {
        roots.push_back(exeDir + "/assets");
        roots.push_back(exeDir + "/../share/wordlace");
    }
    return roots;
}

// Resource paths come from data files: refuse anything that could leave the root.
bool IsSafe(const fs::path& path) {
    if (path.empty() || path.is_absolute()) return false;
    return std::none_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
}

bool IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// root/path itself, else the first file (in name order) in path's folder whose
// name is path's last part plus an extension.
std::optional<std::string> FindIn(const fs::path& root, const fs::path& path) {
    const fs::path exact = root / path;
    if (IsFile(exact)) return exact.string();
    const fs::path folder = exact.parent_path();
    const std::string stem = path.filename().string();
    std::error_code error;
    std::vector<std::string> matches;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() > stem.size() + 1 && name.compare(0, stem.size(), stem) == 0 && name[stem.size()] == '.' &&
            name.find('.', stem.size() + 1) == std::string::npos && IsFile(it->path()))
            matches.push_back(it->path().string());
    }
    if (matches.empty()) return std::nullopt;
    return *std::min_element(matches.begin(), matches.end());
}

std::optional<std::string> ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Debug::LogErrorf("Cannot read resource file {}", file);
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

void Resources::SetRoots(std::vector<std::string> roots) {
    std::lock_guard lock(State().mutex);
    State().roots = std::move(roots);
    State().set = true;
}

const std::vector<std::string>& Resources::Roots() {
    std::lock_guard lock(State().mutex);
    if (!State().set) {
        State().roots = DefaultRoots();
        State().set = true;
    }
    return State().roots;
}

std::optional<std::string> Resources::Find(const std::string& path) {
    const fs::path relative(path);
    if (!IsSafe(relative)) {
        Debug::LogErrorf("Resource path {} is not a relative path inside assets", path);
        return std::nullopt;
    }
    const std::vector<std::string> roots = Roots();
    for (const std::string& root : roots) {
        if (auto found = FindIn(root, relative)) return found;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    const std::optional<std::string> file = Find(path);
    if (!file) return std::nullopt;
    std::optional<std::string> text = ReadFile(*file);
    // Editors on other systems leave a byte-order mark that no reader wants.
    if (text && text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
    return text;
}

std::optional<std::vector<unsigned char>> Resources::LoadBytes(const std::string& path) {
    const std::optional<std::string> file = Find(path);
    if (!file) return std::nullopt;
    const std::optional<std::string> bytes = ReadFile(*file);
    if (!bytes) return std::nullopt;
    return std::vector<unsigned char>(bytes->begin(), bytes->end());
}

} // namespace Platform
