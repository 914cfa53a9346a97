// Sprites resampled to the pixel size they are drawn at. Screens draw the
// same pictures at the same sizes frame after frame (a hundred board cells,
// the buttons, the background), so each is sampled once and later frames only
// copy and blend rows. Sampling goes through one function, cached or not, so
// a cached picture is the very picture the direct path draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/sprite.h"

namespace Platform {

// The sprite drawn over width x height pixels, bilinear, columns [x0, x1)
// of it. The sprite must outlive the sampler.
class SpriteSampler {
public:
    SpriteSampler(const Sprite& sprite, int width, int height, int x0, int x1);
    // Row y (0 at the top): rgb gets 0x00RRGGBB, alpha 0..255, one entry per column.
    void Row(int y, uint32_t* rgb, uint8_t* alpha) const;

private:
    struct Column {
        uint32_t left, right;  // byte offsets of the two texels in a row
        uint32_t fx;           // weight of the right one, 0..255
    };
    const uint8_t* src_;
    int sw_, sh_, height_;
    bool halving_ = false;  // exactly half the size both ways (2x pictures at the design size)
    std::vector<Column> columns_;
};

// One sprite at one size, with each row's runs of visible pixels, so that
// drawing skips transparent spans and copies opaque ones.
struct ScaledSprite {
    struct Run {
        int x0 = 0, x1 = 0;  // end exclusive
        bool opaque = false; // every pixel of the run has alpha 255
    };
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;     // 0x00RRGGBB, rows top first
    std::vector<uint8_t> alpha;
    std::vector<Run> runs;
    std::vector<uint32_t> rowRuns; // row y's runs: runs[rowRuns[y]] up to runs[rowRuns[y + 1]]
    bool opaque = false;           // no pixel lets anything through
    uint64_t lastUsed = 0;

    size_t bytes() const;
};

class ScaledSpriteCache {
public:
    // The sprite at this size, made on the spot for a sprite not yet kept at
    // any size. Another size of a kept sprite may be one frame of a scale
    // animation, not worth keeping: nothing is made on its first request (the
    // caller draws directly), the second request makes it.
    const ScaledSprite* Get(const Sprite& sprite, int width, int height, uint64_t frame);
    // Drops the pictures not drawn for a while (sprites that are gone, sizes of an old window).
    void Sweep(uint64_t frame);
    void Clear();

    size_t size() const { return scaled_.size(); }
    size_t bytes() const { return bytes_; }

    // Sizes bigger than this are always drawn directly.
    static constexpr int64_t kMaxPixels = 4096 * 4096;
    static constexpr size_t kBudgetBytes = 96u << 20;
    static constexpr uint64_t kIdleFrames = 600;

private:
    struct Key {
        uint64_t sprite;
        int width, height;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<uint64_t>()(k.sprite * 0x9E3779B97F4A7C15ull ^
                                         (static_cast<uint64_t>(k.width) << 32 | static_cast<uint32_t>(k.height)));
        }
    };
    // False when even dropping what earlier frames drew leaves no room.
    bool MakeRoom(size_t incoming, uint64_t frame);
    void Drop(std::unordered_map<Key, ScaledSprite, KeyHash>::iterator it);

    std::unordered_map<Key, ScaledSprite, KeyHash> scaled_;
    std::unordered_map<Key, uint64_t, KeyHash> seenOnce_; // frame of the first request
    std::unordered_map<uint64_t, int> sizesKept_;          // by sprite
    size_t bytes_ = 0;
};

} // namespace Platform
