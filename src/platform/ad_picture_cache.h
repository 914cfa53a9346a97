// The pictures of the advert service's creatives, kept in a cache folder so
// that a creative seen again is not downloaded again. The folder is bounded:
// past its size the pictures used longest ago go. Pictures come from the
// creative's address only (http or https), with no credentials, and one
// larger than the picture limit is refused. Worker thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace Platform {

class AdPictureCache {
public:
    struct Options {
        std::string dir;
        size_t maxBytes = 16u << 20;        // the whole folder
        size_t maxPictureBytes = 2u << 20;  // one picture
        long timeoutSeconds = 10;
    };
    explicit AdPictureCache(Options options) : options_(std::move(options)) {}

    // The file holding the picture at url, downloaded when it is not kept
    // yet; nothing (and a logged line) when it cannot be had.
    std::optional<std::string> Fetch(const std::string& url);
    // Drops a kept picture that turned out not to be one.
    void Forget(const std::string& file);

private:
    void Trim();
    Options options_;
};

} // namespace Platform
