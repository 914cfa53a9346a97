/*
 * Maps a picture's address to a file in the cache folder and downloads it only when that file is
 * absent. The file's modification time doubles as its time of last use: a hit renews it, and Trim,
 * run after each new picture is stored, deletes by it. No index is kept besides the folder itself,
 * so the cache carries over between runs.
 */
#include "platform/ad_picture_cache.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include <fmt/format.h>

#include "platform/http_client.h"
#include "platform/logger.h"
#include "platform/online_address.h"
#include "platform/paths.h"

namespace Platform {
namespace fs = std::filesystem;

namespace {

// A name that is the same for the same address on every run (FNV-1a).
std::string FileNameOf(const std::string& url) {
    uint64_t hash = 14695981039346656037ull;
    // Taken as unsigned, so a byte above 127 is not sign-extended into the upper bits of the hash.
    for (const unsigned char c : url) hash = (hash ^ c) * 1099511628211ull;
    return fmt::format("{:016x}.picture", hash);
}

} // namespace

std::optional<std::string> AdPictureCache::Fetch(const std::string& url) {
    if (!IsWebAddress(url)) {
        Debug::LogError("[HouseAds] refused a picture that is not at an http or https address");
        return std::nullopt;
    }
    if (!Paths::EnsureDir(options_.dir)) return std::nullopt;
    const fs::path file = fs::path(options_.dir) / FileNameOf(url);
    std::error_code error;
    if (fs::is_regular_file(file, error)) {
        fs::last_write_time(file, fs::file_time_type::clock::now(), error);  // used now: kept longest
        return file.string();
    }
    HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.timeoutSeconds = options_.timeoutSeconds;
    request.maxBodyBytes = options_.maxPictureBytes;
    const HttpResponse response = SendHttp(request);
    // An empty body is refused too; once stored it would count as a hit on later calls.
    if (!response.ok() || response.body.empty()) {
        Debug::LogErrorf("[HouseAds] an advert's picture cannot be downloaded: {}",
                         !response.error.empty() ? response.error : fmt::format("status {}", response.status));
        return std::nullopt;
    }
    // Written beside, then moved in: a picture half written is never kept.
    const fs::path part = file.string() + ".part";
    {
        // The inner block closes the stream, which flushes its buffer, before the file is renamed.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(response.body.data(), static_cast<std::streamsize>(response.body.size()));
        if (!out) {
            Debug::LogErrorf("[HouseAds] an advert's picture cannot be kept in {}", options_.dir);
            fs::remove(part, error);
            return std::nullopt;
        }
    }
    // Both names are in the same folder, so the rename does not have to cross file systems.
    fs::rename(part, file, error);
    if (error) {
        Debug::LogErrorf("[HouseAds] an advert's picture cannot be kept in {}: {}", options_.dir, error.message());
        fs::remove(part, error);
        return std::nullopt;
    }
    Trim();
    return file.string();
}

// With the file gone, the next Fetch of its address downloads the picture again.
void AdPictureCache::Forget(const std::string& file) {
    std::error_code error;
    fs::remove(file, error);
}

void AdPictureCache::Trim() {
    struct Kept {
        fs::path path;
        fs::file_time_type used;
        uintmax_t size = 0;
    };
    std::vector<Kept> kept;
    uintmax_t total = 0;
    std::error_code error;
    for (fs::directory_iterator it(options_.dir, error), end; !error && it != end; it.increment(error)) {
        // Kept apart from the loop's own error code, which would end the listing after one
        // unreadable entry.
        std::error_code ignored;
        if (!it->is_regular_file(ignored)) continue;
        Kept k{it->path(), it->last_write_time(ignored), it->file_size(ignored)};
        total += k.size;
        kept.push_back(std::move(k));
    }
    // Least recently used first, the order in which they are deleted.
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
    for (const Kept& k : kept) {
        // With a limit of 16 MiB, nine pictures of 2 MiB make 18: the oldest goes, and at 16 the
        // loop stops.
        if (total <= options_.maxBytes) break;
        std::error_code ignored;
        // Only a file really removed lowers the total; otherwise the next oldest goes in its
        // place.
        if (fs::remove(k.path, ignored)) total -= k.size;
    }
}

} // namespace Platform
