// What a frame draws, as a list of pixel operations, and the damage between
// two such lists: the pixels where the new frame can differ from the old.
//
// The software renderer records every drawing call of a frame as DrawOps,
// compares the list with the previous frame's and repaints only the damaged
// regions, so a frame that changes nothing paints nothing. The comparison
// looks at what is drawn, not at who drew it: any change of a node, a
// component, a tween or a text shows up as a changed operation, and nothing
// has to remember to report it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform {

// Whole pixels, rows top first, end exclusive.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int64_t area() const { return empty() ? 0 : static_cast<int64_t>(x1 - x0) * (y1 - y0); }
    PixelBox Intersect(const PixelBox& o) const;
    PixelBox Union(const PixelBox& o) const;
    bool Overlaps(const PixelBox& o) const { return !Intersect(o).empty(); }
    bool Contains(const PixelBox& o) const { return x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1; }
    bool operator==(const PixelBox&) const = default;
};

// One operation of a frame. Two operations with the same look change the
// same pixels in the same way, whatever the frame.
struct DrawOp {
    enum class Kind : uint8_t { Fill, Stamp, Sprite };
    Kind kind = Kind::Fill;
    PixelBox bounds;    // the pixels it may change: its box within its clip
    PixelBox clip;
    PixelBox box;       // Fill: the box; Stamp: where the coverage's src part lands; Sprite: where the picture lands
    PixelBox src;       // Stamp: the part of the coverage
    uint32_t color = 0; // Fill, Stamp: 0x00RRGGBB; Sprite: the tint's channels, 0..255 each
    uint32_t alpha = 0; // 0..255
    uint64_t content = 0;       // Stamp: the coverage's serial; Sprite: the picture's id
    const void* data = nullptr; // what paints it this frame (not part of the look)
    const void* extra = nullptr;

    bool SameLook(const DrawOp& o) const {
        return kind == o.kind && bounds == o.bounds && clip == o.clip && box == o.box && src == o.src &&
               color == o.color && alpha == o.alpha && content == o.content;
    }
    uint64_t LookHash() const;
};

// A few rectangles covering every box added: boxes close enough to share one
// rectangle without painting much more are merged, and there are never more
// than kMaxRegions.
class DamageRegions {
public:
    static constexpr size_t kMaxRegions = 16;

    void Add(const PixelBox& box);
    void Clear() { regions_.clear(); }
    bool empty() const { return regions_.empty(); }
    int64_t area() const;
    const std::vector<PixelBox>& regions() const { return regions_; }

private:
    std::vector<PixelBox> regions_;
};

// Adds to damage the bounds of every operation of before or after that is not
// drawn alike, in the same order relative to the others, in both lists.
void AddDamageBetween(const std::vector<DrawOp>& before, const std::vector<DrawOp>& after, DamageRegions& damage);

} // namespace Platform
