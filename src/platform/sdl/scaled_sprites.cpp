/*
 * Resamples sprites bilinearly and keeps the scaled pictures, keyed by sprite id and size, within
 * a byte budget. SpriteSampler works out the column positions once and then produces single rows;
 * Scale runs it over the whole picture and records the runs of visible pixels.
 * ScaledSpriteCache::Get returns a kept picture, builds one or declines with null, so its caller
 * needs another way to draw. Frame numbers drive eviction in MakeRoom and Sweep and must not go
 * backwards.
 */
#include "platform/sdl/scaled_sprites.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Platform {

namespace {

// The bytes of an RGBA texel in the four 16-bit lanes of a 64-bit word: one
// multiply weighs all four channels, with the same products as one by one.
uint64_t Spread(uint32_t texel) {
    // Two steps open gaps between the bytes: 0x44332211 becomes 0x0044003300220011, with the
    // lowest byte in the lowest lane.
    uint64_t q = texel;
    q = (q | q << 16) & 0x0000FFFF0000FFFFull;
    return (q | q << 8) & 0x00FF00FF00FF00FFull;
}

uint32_t TexelAt(const uint8_t* p) {
    uint32_t texel;
    // Copying avoids an unaligned or wrongly typed read. Row takes red from the lowest byte, which
    // relies on little-endian order.
    std::memcpy(&texel, p, sizeof texel);
    return texel;
}

} // namespace

// Keeps a raw pointer to the sprite's pixels, so the sprite must outlive the sampler. Width and
// height must be positive, as both divide. Columns x0 to x1 count from the scaled picture's left
// edge, so a partial range samples the same as the full one.
SpriteSampler::SpriteSampler(const Sprite& sprite, int width, int height, int x0, int x1)
    : src_(sprite.rgba().data()), sw_(sprite.width()), sh_(sprite.height()), height_(height) {
    // Bilinear in 16.16 fixed point with texel centres aligned.
    const int64_t stepX = (static_cast<int64_t>(sw_) << 16) / width;
    halving_ = stepX == 0x20000 && (static_cast<int64_t>(sh_) << 16) / height == 0x20000;
    columns_.reserve(static_cast<size_t>(std::max(0, x1 - x0)));
    for (int x = x0; x < x1; ++x) {
        // Four texels across eight pixels give a step of 0x8000: pixel 0 lands at -0x4000 and is
        // clamped to 0, while pixel 1 lands at 0x4000, texel 0 with weight 64 of 256 for its right
        // neighbour.
        const int64_t u = std::max<int64_t>(0, x * stepX + stepX / 2 - 0x8000);
        const int sx0 = std::min(sw_ - 1, static_cast<int>(u >> 16));
        const int sx1 = std::min(sw_ - 1, sx0 + 1);
        columns_.push_back({static_cast<uint32_t>(sx0) * 4, static_cast<uint32_t>(sx1) * 4,
                            static_cast<uint32_t>(u & 0xFFFF) >> 8});
    }
}

void SpriteSampler::Row(int y, uint32_t* rgb, uint8_t* alpha) const {
    const int64_t stepY = (static_cast<int64_t>(sh_) << 16) / height_;
    const int64_t v = std::max<int64_t>(0, y * stepY + stepY / 2 - 0x8000);
    const int sy0 = std::min(sh_ - 1, static_cast<int>(v >> 16));
    const int sy1 = std::min(sh_ - 1, sy0 + 1);
    // The two weights sum to 256, so blending equal texels gives back their value exactly.
    const uint64_t fy = static_cast<uint32_t>(v & 0xFFFF) >> 8, ify = 256 - fy;
    const uint8_t* top = src_ + static_cast<size_t>(sy0) * sw_ * 4;
    const uint8_t* bottom = src_ + static_cast<size_t>(sy1) * sw_ * 4;
    if (halving_) {
        // Every weight is 128: the mean of four texels, rounded down, as the general sum gives.
        for (size_t i = 0, n = columns_.size(); i < n; ++i) {
            const Column c = columns_[i];
            const uint64_t sum = Spread(TexelAt(top + c.left)) + Spread(TexelAt(top + c.right)) +
                                 Spread(TexelAt(bottom + c.left)) + Spread(TexelAt(bottom + c.right));
            // The shift drops each lane's two low bits into the top of the lane below; the mask
            // clears them. Four texels of 255 sum to 1020 and give 255.
            const uint64_t mean = sum >> 2 & 0x00FF00FF00FF00FFull;
            rgb[i] = static_cast<uint32_t>(mean & 0xFF) << 16 | static_cast<uint32_t>(mean >> 16 & 0xFF) << 8 |
                     static_cast<uint32_t>(mean >> 32 & 0xFF);
            alpha[i] = static_cast<uint8_t>(mean >> 48);
        }
        return;
    }
    constexpr uint64_t kLanes02 = 0x0000FFFF0000FFFFull;
    for (size_t i = 0, n = columns_.size(); i < n; ++i) {
        const Column c = columns_[i];
        const uint64_t fx = c.fx, ifx = 256 - fx;
        // Across: at most 255 * 256 per channel, so each stays in its 16 bits.
        const uint64_t upper = Spread(TexelAt(top + c.left)) * ifx + Spread(TexelAt(top + c.right)) * fx;
        const uint64_t lower = Spread(TexelAt(bottom + c.left)) * ifx + Spread(TexelAt(bottom + c.right)) * fx;
        // Down needs 24 bits: channels 0 and 2, then 1 and 3, in 32-bit lanes.
        const uint64_t even = ((upper & kLanes02) * ify + (lower & kLanes02) * fy) >> 16;
        // Both weightings together scale by 65536, which the final shift removes. It also moves
        // bits of the upper lane in above the lower result, hence the masks below.
        const uint64_t odd = ((upper >> 16 & kLanes02) * ify + (lower >> 16 & kLanes02) * fy) >> 16;
        const uint32_t r = static_cast<uint32_t>(even) & 0xFF, b = static_cast<uint32_t>(even >> 32) & 0xFF;
        const uint32_t g = static_cast<uint32_t>(odd) & 0xFF;
        rgb[i] = r << 16 | g << 8 | b;
        alpha[i] = static_cast<uint8_t>(odd >> 32);
    }
}

size_t ScaledSprite::bytes() const {
    return rgb.size() * sizeof(uint32_t) + alpha.size() + runs.size() * sizeof(Run) + rowRuns.size() * sizeof(uint32_t);
}

namespace {

ScaledSprite Scale(const Sprite& sprite, int width, int height) {
    ScaledSprite s;
    s.width = width;
    s.height = height;
    s.rgb.resize(static_cast<size_t>(width) * height);
    s.alpha.resize(static_cast<size_t>(width) * height);
    s.rowRuns.reserve(static_cast<size_t>(height) + 1);
    s.opaque = true;
    const SpriteSampler sampler(sprite, width, height, 0, width);
    for (int y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * width;
        sampler.Row(y, s.rgb.data() + row, s.alpha.data() + row);
        // Row y owns the runs from rowRuns[y] up to rowRuns[y + 1]; a fully transparent row adds
        // none, so the two are equal.
        s.rowRuns.push_back(static_cast<uint32_t>(s.runs.size()));
        const uint8_t* a = s.alpha.data() + row;
        for (int x = 0; x < width;) {
            if (a[x] == 0) {
                s.opaque = false;
                ++x;
                continue;
            }
            // A run ends where alpha reaches 0 or switches between full and partial: alphas 0,
            // 255, 255, 90, 0 give {1, 3, true} and {3, 4, false}.
            const bool opaque = a[x] == 255;
            const int start = x;
            while (x < width && a[x] != 0 && (a[x] == 255) == opaque) ++x;
            if (!opaque) s.opaque = false;
            s.runs.push_back({start, x, opaque});
        }
    }
    // Closing entry, so the last row has an end too.
    s.rowRuns.push_back(static_cast<uint32_t>(s.runs.size()));
    return s;
}

} // namespace

// The pointer returned stays valid until that entry is dropped or the cache is cleared; adding
// other entries does not move it.
const ScaledSprite* ScaledSpriteCache::Get(const Sprite& sprite, int width, int height, uint64_t frame) {
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMaxPixels) return nullptr;
    const Key key{sprite.id(), width, height};
    if (auto it = scaled_.find(key); it != scaled_.end()) {
        it->second.lastUsed = frame;
        return &it->second;
    }
    // A sprite's first size is built at once. While one is kept, another size must be asked for
    // twice, so a sprite whose size changes on every draw does not fill the cache with pictures
    // used once.
    if (sizesKept_.contains(key.sprite)) {
        if (seenOnce_.try_emplace(key, frame).second) return nullptr;
        seenOnce_.erase(key);
    }
    ScaledSprite made = Scale(sprite, width, height);
    made.lastUsed = frame;
    if (!MakeRoom(made.bytes(), frame)) return nullptr;
    // Must come before the move below, which empties the vectors that bytes() measures.
    bytes_ += made.bytes();
    ++sizesKept_[key.sprite];
    return &(scaled_[key] = std::move(made));
}

bool ScaledSpriteCache::MakeRoom(size_t incoming, uint64_t frame) {
    // Least recently drawn first; what this frame drew stays.
    while (bytes_ + incoming > kBudgetBytes) {
        auto oldest = scaled_.end();
        for (auto it = scaled_.begin(); it != scaled_.end(); ++it) {
            if (it->second.lastUsed < frame && (oldest == scaled_.end() || it->second.lastUsed < oldest->second.lastUsed)) {
                oldest = it;
            }
        }
        // Everything left was drawn this frame, so the new picture is given up. Entries dropped on
        // the way stay dropped.
        if (oldest == scaled_.end()) return false;
        Drop(oldest);
    }
    return true;
}

void ScaledSpriteCache::Drop(std::unordered_map<Key, ScaledSprite, KeyHash>::iterator it) {
    bytes_ -= it->second.bytes();
    // Erasing a zero count matters: Get tests only whether the sprite is present, and its next
    // size should be built at once again.
    if (--sizesKept_[it->first.sprite] <= 0) sizesKept_.erase(it->first.sprite);
    scaled_.erase(it);
}

void ScaledSpriteCache::Sweep(uint64_t frame) {
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        // Taken before Drop, which invalidates only the erased iterator.
        const auto next = std::next(it);
        if (frame - it->second.lastUsed > kIdleFrames) Drop(it);
        it = next;
    }
    // First sightings expire too, so a repeat after a long gap counts as a first request again.
    std::erase_if(seenOnce_, [frame](const auto& entry) { return frame - entry.second > kIdleFrames; });
}

void ScaledSpriteCache::Clear() {
    scaled_.clear();
    seenOnce_.clear();
    sizesKept_.clear();
    bytes_ = 0;
}

} // namespace Platform
