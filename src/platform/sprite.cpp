/*
 * Builds sprites from pixels at hand or from a decoder that runs at the first rgba() call.
 * FromImage ends in FromRgba, which checks the pixel count up front; for a deferred picture that
 * check has to wait until rgba() has decoded it. Both ways go through the private constructor,
 * which gives out the id.
 */
#include "platform/sprite.h"

#include <atomic>

#include "platform/logger.h"

namespace Platform {

namespace {
std::atomic<uint64_t> nextSpriteId{1};
}

Sprite::Sprite(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : name_(std::move(name)), width_(width), height_(height), rgba_(std::move(rgba)), id_(nextSpriteId++) {}

std::shared_ptr<const Sprite> Sprite::FromRgba(int width, int height, std::vector<uint8_t> rgba, std::string name) {
    // The cast makes the product a size_t: 30000 x 30000 x 4 is 3.6 billion, too much for a 32-bit
    // int.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) return nullptr;
    return std::shared_ptr<const Sprite>(new Sprite(width, height, std::move(rgba), std::move(name)));
}

std::shared_ptr<const Sprite> Sprite::Deferred(int width, int height, Decoder decode, std::string name) {
    if (width <= 0 || height <= 0 || !decode) return nullptr;
    auto sprite = std::shared_ptr<Sprite>(new Sprite(width, height, {}, std::move(name)));
    sprite->decode_ = std::move(decode);
    sprite->deferred_ = true;
    return sprite;
}

const std::vector<uint8_t>& Sprite::rgba() const {
    if (deferred_) {
        // Threads that come here together wait for one decode. If decode_ throws, the flag stays
        // unset and the next call tries again.
        std::call_once(decoded_, [this] {
            const size_t bytes = static_cast<size_t>(width_) * height_ * 4;
            if (!decode_(rgba_) || rgba_.size() != bytes) {
                Debug::LogErrorf("Picture '{}' cannot be decoded; drawn transparent", name_);
                // The buffer has its full size even after a failure, so readers can index every
                // pixel.
                rgba_.assign(bytes, 0);
            }
            // Frees whatever the decoder captured; it is not needed again.
            decode_ = nullptr;
        });
    }
    return rgba_;
}

std::shared_ptr<const Sprite> Sprite::FromImage(const RgbImage& image, std::string name) {
    if (image.empty()) return nullptr;
    std::vector<uint8_t> rgba(static_cast<size_t>(image.width) * image.height * 4);
    for (size_t i = 0, n = static_cast<size_t>(image.width) * image.height; i < n; ++i) {
        rgba[i * 4 + 0] = image.pixels[i * 3 + 0];
        rgba[i * 4 + 1] = image.pixels[i * 3 + 1];
        rgba[i * 4 + 2] = image.pixels[i * 3 + 2];
        rgba[i * 4 + 3] = 255;
    }
    return FromRgba(image.width, image.height, std::move(rgba), std::move(name));
}

} // namespace Platform
