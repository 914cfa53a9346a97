/*
 * Paints on the CPU into an array of 0x00RRGGBB pixels and repaints only what changed since the
 * last frame. Between BeginFrame and EndFrame, draw calls are recorded as operations; EndFrame
 * compares them with the list already shown, rebuilds the differing regions and makes the new list
 * the shown one. Outside a frame a draw is painted at once. TakeChangedRegions and ReadPixels end
 * an open frame first, so that they see its result. Text and circles are cached coverage masks,
 * which recorded operations point to, so the caches are swept only while no operation is waiting
 * to be painted.
 */
#include "platform/sdl/software_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/logger.h"
#include "platform/screen.h"
#include "platform/sdl/surface_renderer.h"
#include "platform/text_layout.h"

namespace Platform {
namespace {

constexpr size_t kTextCacheSoftLimit = 1024;
constexpr uint64_t kTextIdleFrames = 300;

// Clamped to [0, 255] first, where adding a half and truncating rounds to nearest.
uint32_t Byte(float v) {
    return static_cast<uint32_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); // NOLINT(bugprone-incorrect-roundings)
}
// Alpha is left out and travels separately in DrawOp::alpha. A colour of (1, 0.5, 0) packs to
// 0xFF8000.
uint32_t Pack(Color c) { return Byte(c.r) << 16 | Byte(c.g) << 8 | Byte(c.b); }

// The pixel arithmetic below is written once for T = uint32_t (one pixel)
// and T = Pixels4 (four at a time, in the vector registers every x86-64 and
// ARM64 core has); both give the same bits.
using Pixels4 = uint32_t __attribute__((vector_size(16)));

// Spans start at any x, so p is often not aligned to the 16 bytes a Pixels4 would want; memcpy
// makes the load valid at any address.
template <typename T>
T LoadPixels(const uint32_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T>
void StorePixels(uint32_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}
// Widens each byte to a 32-bit lane, leaving room for the products in the blending. It reads one
// byte or exactly four, so it never runs past the span.
template <typename T>
T LoadBytes(const uint8_t* p) {
    if constexpr (std::is_same_v<T, uint32_t>) {
        return *p;
    } else {
        return T{p[0], p[1], p[2], p[3]};
    }
}
// f.template operator()<T>(i) for pixels i, i + 1, ... up to n.
template <typename F>
void ForPixels(int n, F&& f) {
    // Ten pixels go as groups at 0 and 4, then singly at 8 and 9. An n of zero or less does
    // nothing.
    int i = 0;
    for (; i + 4 <= n; i += 4) f.template operator()<Pixels4>(i);
    for (; i < n; ++i) f.template operator()<uint32_t>(i);
}

// 0..255 to 0..256, so that full coverage replaces the pixel exactly.
template <typename T>
T To256(T a) {
    // The shift adds 1 from 128 upwards only: 0 and 127 stay as they are, 128 becomes 129 and 255
    // becomes 256.
    return a + (a >> 7);
}
// x / 255 for x up to 255 * 255 + 127, without a division.
template <typename T>
T Div255(T x) {
    // At the upper end, x = 65152 gives (65152 + 1 + 254) >> 8 = 255. Callers add 127 beforehand
    // to round to nearest.
    return (x + 1 + (x >> 8)) >> 8;
}

// d and s are 0x00RRGGBB; a in 0..256. Red and blue share one multiply. A
// weight of 0 leaves d and 256 gives s, exactly, so callers need no branches.
template <typename T>
T Blend(T d, T s, T a) {
    // The weights add up to 256, so a channel's sum is at most 255 * 256 and fits in 16 bits. Blue
    // therefore cannot spill into red, nor red out of the 32-bit word. Blue 200 over 0 with a =
    // 128 gives 200 * 128 >> 8 = 100.
    const T ia = 256 - a;
    const T rb = (((s & 0xFF00FF) * a + (d & 0xFF00FF) * ia) >> 8) & 0xFF00FF;
    const T g = (((s & 0x00FF00) * a + (d & 0x00FF00) * ia) >> 8) & 0x00FF00;
    return rb | g;
}

// Rows of one colour: the first is written pixel by pixel, the others are
// copied from it (the library's block copy beats a loop of single stores).
void FillRows(uint32_t* first, int width, int stride, int rows, uint32_t value) {
    // Needs at least one row, as the first is written without a check. The stride counts pixels,
    // not bytes.
    std::fill_n(first, width, value);
    for (int y = 1; y < rows; ++y) {
        std::memcpy(first + static_cast<size_t>(y) * stride, first, static_cast<size_t>(width) * sizeof(uint32_t));
    }
}

// Tint channels in 0..256; 256 everywhere draws the picture as it is.
struct SpriteTint {
    uint32_t r, g, b, a;
    // No channel exceeds 256, and only 256 itself has bit 8 set, so the AND is 256 only when all
    // four are.
    bool white() const { return (r & g & b & a) == 256; }
};

// Sampled sprite pixels over a span of the frame, tinted.
void BlendSpan(uint32_t* d, const uint32_t* rgb, const uint8_t* alpha, int n, SpriteTint t) {
    // The untinted case skips the channel multiplies but gives what the general path would: a
    // factor of 256 followed by >> 8 changes nothing.
    if (t.white()) {
        ForPixels(n, [&]<typename T>(int i) {
            StorePixels(d + i, Blend(LoadPixels<T>(d + i), LoadPixels<T>(rgb + i), To256(LoadBytes<T>(alpha + i))));
        });
        return;
    }
    ForPixels(n, [&]<typename T>(int i) {
        const T p = LoadPixels<T>(rgb + i);
        // Each channel is taken out, scaled and put back. A red of 200 under a tint of 0.5 uses
        // the factor To256(128) = 129 and becomes 200 * 129 >> 8 = 100. The tint's alpha scales
        // the coverage in the same way.
        const T s = ((((p >> 16) & 0xFF) * t.r) >> 8) << 16 | ((((p >> 8) & 0xFF) * t.g) >> 8) << 8 |
                    (((p & 0xFF) * t.b) >> 8);
        StorePixels(d + i, Blend(LoadPixels<T>(d + i), s, To256((LoadBytes<T>(alpha + i) * t.a) >> 8)));
    });
}

// Writes into the caller's string so that its capacity is reused from one lookup to the next. The
// text comes last, which keeps a '|' within it from being taken for a separator.
void TextKey(const TextPiece& piece, std::string& key) {
    key.clear();
    key += std::to_string(piece.face);
    key += '|';
    key += std::to_string(piece.pixelSize);
    key += '|';
    key += std::to_string(static_cast<int>(piece.style));
    key += '|';
    key += piece.text;
}

// Where the opaque operation op hides everything drawn before it in region.
bool Hides(const DrawOp& op, const PixelBox& region) {
    // The bounds are already clipped, so containing the region means that the operation reaches
    // all of it. Stamps never count as hiding, nor does a sprite without a scaled copy, since
    // nothing then says that it is opaque.
    if (op.alpha != 255 || !op.bounds.Contains(region)) return false;
    if (op.kind == DrawOp::Kind::Fill) return true;
    const auto* scaled = static_cast<const ScaledSprite*>(op.extra);
    return op.kind == DrawOp::Kind::Sprite && scaled && scaled->opaque;
}

} // namespace

SoftwareRenderer::SoftwareRenderer(int width, int height) { Resize(width, height); }

SoftwareRenderer::~SoftwareRenderer() {
    if (Renderer::Current() == this) Renderer::SetCurrent(nullptr);
}

// Sizes below 1 become 1, so there is always a pixel to address. The row buffers hold one output
// row, which is enough because sprite spans are clipped to the output. The next EndFrame repaints
// everything.
void SoftwareRenderer::Resize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    pixels_.assign(static_cast<size_t>(width_) * height_, 0);
    rowRgb_.resize(static_cast<size_t>(width_));
    rowAlpha_.resize(static_cast<size_t>(width_));
    clips_.clear();
    // Nothing recorded or shown is valid at the new size.
    recording_ = false;
    ops_.clear();
    shown_.clear();
    drawnSprites_.clear();
    repaintAll_ = true;
    changed_.Clear();
    changed_.Add({0, 0, width_, height_});
    scaled_.Clear();  // sizes of the old output
}

// The box is half-open, x1 and y1 lying just past the last pixel, and y is flipped. With height
// 600, scale 1 and no offset, a world y of 20 and height of 40 cover rows 540 to 579.
PixelBox SoftwareRenderer::ToPixels(const Rect& world) const {
    const float s = Screen::canvasScale();
    const Vector2 o = Screen::canvasOffset();
    const float h = static_cast<float>(height_);
    // Whole pixels, so that neighbouring rectangles meet without seams.
    return {static_cast<int>(std::lround(o.x + world.x * s)),
            static_cast<int>(std::lround(h - (o.y + (world.y + world.height) * s))),
            static_cast<int>(std::lround(o.x + (world.x + world.width) * s)),
            static_cast<int>(std::lround(h - (o.y + world.y * s)))};
}

// Falling back to the whole output keeps the bounds of every recorded operation inside pixels_.
// The painting methods index the array on that basis and do no range checks of their own.
PixelBox SoftwareRenderer::clip() const { return clips_.empty() ? PixelBox{0, 0, width_, height_} : clips_.back(); }

void SoftwareRenderer::BeginFrame(Color background) {
    ++frame_;
    clips_.clear();
    // A frame that was never painted leaves the pixels as the shown list says.
    ops_.clear();
    drawnSprites_.clear();
    recording_ = true;
    background_ = Pack(background);
    // Sweeping has to follow ops_.clear(): recorded operations hold plain pointers to cached masks
    // and scaled sprites.
    if (frame_ % 60 == 0) {
        Sweep();
        scaled_.Sweep(frame_);
    }
}

void SoftwareRenderer::EndFrame() {
    // Makes a second call harmless, which lets TakeChangedRegions and ReadPixels call this at any
    // time.
    if (!recording_) return;
    recording_ = false;
    const PixelBox screen{0, 0, width_, height_};
    DamageRegions damage;
    // The background is not an operation, so comparing the lists would miss a change in its
    // colour.
    if (repaintAll_ || background_ != shownBackground_) {
        damage.Add(screen);
    } else {
        AddDamageBetween(shown_, ops_, damage);
        // Most of the screen: one pass over all of it costs less than the pieces.
        if (damage.area() * 10 > screen.area() * 6) {
            // On a 1000x800 output, 800000 pixels, this happens once the damage exceeds 480000.
            damage.Clear();
            damage.Add(screen);
        }
    }
    repaintAll_ = false;
    stats_ = {};
    stats_.operations = ops_.size();
    for (const PixelBox& region : damage.regions()) {
        const PixelBox r = region.Intersect(screen);
        if (r.empty()) continue;
        // Each region is rebuilt from its base, never drawn over its old pixels, so translucent
        // operations do not build up from frame to frame.
        Repaint(r);
        // Collects over several frames until TakeChangedRegions hands the regions out and clears
        // them.
        changed_.Add(r);
        ++stats_.regions;
        stats_.damagedArea += r.area();
    }
    // Swapping lets the two lists trade their storage instead of allocating. The held sprites can
    // go now, because painting is over.
    shown_.swap(ops_);
    ops_.clear();
    drawnSprites_.clear();
    shownBackground_ = background_;
}

std::vector<PixelBox> SoftwareRenderer::TakeChangedRegions() {
    EndFrame();
    std::vector<PixelBox> regions = changed_.regions();
    changed_.Clear();
    return regions;
}

// From the last operation that hides the whole region (a screen's opaque
// background, most often), or from the background colour.
void SoftwareRenderer::Repaint(const PixelBox& region) {
    // Take a background fill, a panel, an opaque picture over the region and then text: the search
    // from the end stops at the picture, index 2, and only the picture and the text are painted.
    size_t first = 0;
    bool hidden = false;
    for (size_t i = ops_.size(); i-- > 0;) {
        if (Hides(ops_[i], region)) {
            first = i;
            hidden = true;
            break;
        }
    }
    if (!hidden) PaintFill(region, background_, 255);
    for (size_t i = first; i < ops_.size(); ++i) {
        const PixelBox b = ops_[i].bounds.Intersect(region);
        if (!b.empty()) Paint(ops_[i], b);
    }
}

void SoftwareRenderer::Record(const DrawOp& op) {
    // Dropping empty bounds here means that the painting methods always get at least one pixel, as
    // FillRows requires.
    if (op.bounds.empty()) return;
    if (recording_) {
        ops_.push_back(op);
        return;
    }
    // Outside a frame: on top of what is shown, at once.
    DrawOp shown = op;
    // Nothing keeps the sprite alive after an immediate draw, so the entry in the shown list must
    // not keep its pointers. The entry itself stays, so that the next EndFrame compares against
    // what is really in the pixels.
    if (shown.kind == DrawOp::Kind::Sprite) shown.data = shown.extra = nullptr;
    Paint(op, op.bounds);
    changed_.Add(op.bounds);
    shown_.push_back(shown);
}

// The limit has to lie within op.bounds: the cases below use it to index the frame and the source
// without checking.
void SoftwareRenderer::Paint(const DrawOp& op, const PixelBox& limit) {
    switch (op.kind) {
    case DrawOp::Kind::Fill: PaintFill(limit, op.color, op.alpha); break;
    case DrawOp::Kind::Stamp: PaintStamp(op, limit); break;
    case DrawOp::Kind::Sprite: PaintSprite(op, limit); break;
    }
}

void SoftwareRenderer::RecordFill(const PixelBox& box, Color color) {
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.clip = clip();
    op.box = box;
    op.bounds = box.Intersect(op.clip);
    op.color = Pack(color);
    op.alpha = Byte(color.a);
    // Alpha is tested after rounding, so a colour too faint to reach 1 of 255 is not recorded:
    // 0.001 rounds to 0.
    if (op.alpha > 0) Record(op);
}

void SoftwareRenderer::PaintFill(const PixelBox& b, uint32_t packed, uint32_t alpha) {
    const int w = b.x1 - b.x0;
    stats_.pixelsPainted += static_cast<uint64_t>(b.area());
    uint32_t* first = pixels_.data() + static_cast<size_t>(b.y0) * width_ + b.x0;
    if (alpha == 255) {
        FillRows(first, w, width_, b.y1 - b.y0, packed);
        return;
    }
    const uint32_t a = To256(alpha);
    for (int y = b.y0; y < b.y1; ++y) {
        uint32_t* row = pixels_.data() + static_cast<size_t>(y) * width_ + b.x0;
        // T{} + packed copies the value into every lane of a Pixels4 and is the plain value for a
        // single pixel.
        ForPixels(w, [&]<typename T>(int i) { StorePixels(row + i, Blend(LoadPixels<T>(row + i), T{} + packed, T{} + a)); });
    }
}

// Here src picks the part of the mask to use, and the box takes its size, so masks are never
// scaled. Only the address of the coverage is kept, so the mask must stay in its cache until the
// operation is painted.
void SoftwareRenderer::RecordStamp(const Coverage& coverage, int x, int y, PixelBox src, Color color) {
    DrawOp op;
    op.kind = DrawOp::Kind::Stamp;
    op.clip = clip();
    op.box = {x, y, x + (src.x1 - src.x0), y + (src.y1 - src.y0)};
    op.bounds = op.box.Intersect(op.clip);
    op.src = src;
    op.color = Pack(color);
    op.alpha = Byte(color.a);
    // Each mask made gets a new serial, so one rebuilt at a reused address still counts as
    // different content.
    op.content = coverage.serial;
    op.data = &coverage;
    if (op.alpha > 0) Record(op);
}

void SoftwareRenderer::PaintStamp(const DrawOp& op, const PixelBox& b) {
    const auto& coverage = *static_cast<const Coverage*>(op.data);
    const uint32_t colourAlpha = op.alpha;
    const uint32_t packed = op.color;
    stats_.pixelsPainted += static_cast<uint64_t>(b.area());
    for (int ty = b.y0; ty < b.y1; ++ty) {
        // Steps from frame to mask coordinates. With src.y0 = 10 and box.y0 = 90, frame row 95
        // reads mask row 15; columns work alike, starting at the clipped left edge.
        const uint8_t* cov = coverage.alpha.data() + static_cast<size_t>(op.src.y0 + ty - op.box.y0) * coverage.width +
                             (op.src.x0 + b.x0 - op.box.x0);
        uint32_t* row = pixels_.data() + static_cast<size_t>(ty) * width_ + b.x0;
        ForPixels(b.x1 - b.x0, [&]<typename T>(int i) {
            const T c = LoadBytes<T>(cov + i);
            // Coverage times colour alpha, rounded: 128 and 128 give (16384 + 127) / 255 = 64. At
            // full alpha the coverage is used as it is.
            const T a = colourAlpha == 255 ? c : Div255(c * colourAlpha + 127);
            StorePixels(row + i, Blend(LoadPixels<T>(row + i), T{} + packed, To256(a)));
        });
    }
}

void SoftwareRenderer::FillRect(const Rect& world, Color color) { RecordFill(ToPixels(world), color); }

// Builds the mask once per pixel radius and returns a reference into the cache, which RecordStamp
// then stores as a pointer. Sweep does not touch circles.
const SoftwareRenderer::Coverage& SoftwareRenderer::Circle(int radius) {
    if (auto it = circles_.find(radius); it != circles_.end()) return it->second;
    Coverage c;
    c.width = c.height = radius * 2;
    c.serial = nextSerial_++;
    c.alpha.resize(static_cast<size_t>(c.width) * c.height);
    // Coverage by 4x4 samples per pixel: smooth edges at any radius.
    const float r2 = static_cast<float>(radius * radius);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const float dx = x + (sx + 0.5f) / 4 - radius;
                    const float dy = y + (sy + 0.5f) / 4 - radius;
                    if (dx * dx + dy * dy <= r2) ++inside;
                }
            }
            // Eight of the 16 samples inside give 8 * 255 / 16 = 127; all 16 give 255.
            c.alpha[static_cast<size_t>(y) * c.width + x] = static_cast<uint8_t>(inside * 255 / 16);
        }
    }
    return circles_[radius] = std::move(c);
}

void SoftwareRenderer::FillRoundedRect(const Rect& world, float radius, Color color) {
    const PixelBox b = ToPixels(world);
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    if (w <= 0 || h <= 0 || color.a <= 0) return;
    // With the radius at most half of each side, the corners cannot overlap. A 100x30 box asked
    // for 20 gets 15, which leaves its side strips empty for Record to drop.
    const int r = std::min({static_cast<int>(std::lround(radius * Screen::canvasScale())), w / 2, h / 2});
    if (r < 1) {
        RecordFill(b, color);
        return;
    }
    // The three fills and four quarter discs share no pixel, so a translucent colour is blended
    // only once. A 100x40 box with r = 10 has a middle of 80x40 and side strips of 10x20.
    RecordFill({b.x0 + r, b.y0, b.x1 - r, b.y1}, color);
    RecordFill({b.x0, b.y0 + r, b.x0 + r, b.y1 - r}, color);
    RecordFill({b.x1 - r, b.y0 + r, b.x1, b.y1 - r}, color);
    const Coverage& circle = Circle(r);
    RecordStamp(circle, b.x0, b.y0, {0, 0, r, r}, color);
    RecordStamp(circle, b.x1 - r, b.y0, {r, 0, 2 * r, r}, color);
    RecordStamp(circle, b.x0, b.y1 - r, {0, r, r, 2 * r}, color);
    RecordStamp(circle, b.x1 - r, b.y1 - r, {r, r, 2 * r, 2 * r}, color);
}

void SoftwareRenderer::DrawSprite(const Sprite& sprite, const Rect& world, Color tint) {
    DrawOp op;
    op.kind = DrawOp::Kind::Sprite;
    op.clip = clip();
    op.box = ToPixels(world);
    op.bounds = op.box.Intersect(op.clip);
    const int dw = op.box.x1 - op.box.x0, dh = op.box.y1 - op.box.y0;
    if (op.bounds.empty() || dw <= 0 || dh <= 0 || tint.a <= 0 || sprite.width() <= 0) return;
    op.color = Byte(tint.r) << 16 | Byte(tint.g) << 8 | Byte(tint.b);
    op.alpha = Byte(tint.a);
    op.content = sprite.id();
    op.data = &sprite;
    // Asks for the full target size, not the clipped part, so that moving or clipping a sprite can
    // use the same copy. The result may be null; PaintSprite then samples the picture itself.
    op.extra = scaled_.Get(sprite, dw, dh, frame_);
    // The picture is painted when the frame ends; whoever drew it may let go before.
    if (recording_) {
        // The lock fails for a sprite that no shared_ptr owns; such a sprite has to outlive the
        // frame by the caller's own care.
        if (auto held = sprite.weak_from_this().lock()) drawnSprites_.push_back(std::move(held));
    }
    Record(op);
}

void SoftwareRenderer::PaintSprite(const DrawOp& op, const PixelBox& b) {
    const auto& sprite = *static_cast<const Sprite*>(op.data);
    const auto* scaled = static_cast<const ScaledSprite*>(op.extra);
    const PixelBox& dst = op.box;
    const int dw = dst.x1 - dst.x0, dh = dst.y1 - dst.y0;
    const SpriteTint t{To256(op.color >> 16 & 0xFF), To256(op.color >> 8 & 0xFF), To256(op.color & 0xFF), To256(op.alpha)};
    stats_.pixelsPainted += static_cast<uint64_t>(b.area());
    if (!scaled) {
        const int n = b.x1 - b.x0;
        // Columns and rows are counted from the unclipped box, so a partly hidden sprite keeps its
        // scale and only the visible span is sampled.
        const SpriteSampler sampler(sprite, dw, dh, b.x0 - dst.x0, b.x1 - dst.x0);
        for (int y = b.y0; y < b.y1; ++y) {
            sampler.Row(y - dst.y0, rowRgb_.data(), rowAlpha_.data());
            BlendSpan(pixels_.data() + static_cast<size_t>(y) * width_ + b.x0, rowRgb_.data(), rowAlpha_.data(), n, t);
        }
        return;
    }
    for (int y = b.y0; y < b.y1; ++y) {
        const int sy = y - dst.y0;
        const size_t from = static_cast<size_t>(sy) * dw;
        uint32_t* row = pixels_.data() + static_cast<size_t>(y) * width_;
        // The runs of row sy are those from rowRuns[sy] up to rowRuns[sy + 1]; pixels outside them
        // stay untouched.
        for (uint32_t r = scaled->rowRuns[sy], end = scaled->rowRuns[sy + 1]; r < end; ++r) {
            const ScaledSprite::Run& run = scaled->runs[r];
            // Runs are relative to the sprite. With dst.x0 = 50, the run 10..30 covers 60..80 of
            // the frame; a limit of 65..70 leaves five pixels, read from column 15 of the scaled
            // row.
            const int x0 = std::max(run.x0 + dst.x0, b.x0);
            const int x1 = std::min(run.x1 + dst.x0, b.x1);
            if (x0 >= x1) continue;
            const size_t at = from + static_cast<size_t>(x0 - dst.x0);
            // A plain copy is right only if neither the picture nor the tint lets anything through
            // or alters a colour.
            if (run.opaque && t.white()) {
                std::memcpy(row + x0, scaled->rgb.data() + at, static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
            } else {
                BlendSpan(row + x0, scaled->rgb.data() + at, scaled->alpha.data() + at, x1 - x0, t);
            }
        }
    }
}

const SoftwareRenderer::Coverage* SoftwareRenderer::Glyphs(const TextPiece& piece, int& ascent) {
    TTF_Font* font = fonts_.Font(piece.face, piece.pixelSize, piece.style);
    if (!font) return nullptr;
    // Set before the lookup because the cached mask does not hold it; DrawText needs it on a hit
    // as well.
    ascent = TTF_FontAscent(font);
    std::string& key = textKey_;
    TextKey(piece, key);
    if (auto it = text_.find(key); it != text_.end()) {
        it->second.lastUsed = frame_;
        // A width of 0 marks a run with nothing to draw, such as a failed render. It is cached
        // like the others, so the attempt is not repeated on each draw.
        return it->second.width > 0 ? &it->second : nullptr;
    }
    Coverage c;
    c.lastUsed = frame_;
    c.serial = nextSerial_++;
    if (SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, piece.text.c_str(), SDL_Color{255, 255, 255, 255})) {
        // Converting to a known format puts alpha in the top byte, whatever the font library
        // returned. Only that byte is kept, as the colour comes with the stamp.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(rendered);
        if (argb) {
            c.width = argb->w;
            c.height = argb->h;
            c.alpha.resize(static_cast<size_t>(c.width) * c.height);
            for (int y = 0; y < c.height; ++y) {
                // Rows are found by the pitch in bytes, which may be larger than four times the
                // width.
                const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
                for (int x = 0; x < c.width; ++x) c.alpha[static_cast<size_t>(y) * c.width + x] = static_cast<uint8_t>(src[x] >> 24);
            }
            SDL_FreeSurface(argb);
        }
    }
    const Coverage& stored = text_[key] = std::move(c);
    return stored.width > 0 ? &stored : nullptr;
}

void SoftwareRenderer::DrawText(const TextLayout& layout, Vector2 topLeft, Color color) {
    const float s = Screen::canvasScale();
    const Vector2 o = Screen::canvasOffset();
    // Only the origin depends on the position on screen; the pieces add whole pixels to it. The
    // spacing within a text is thus the same wherever it stands, and its cached masks fit without
    // resampling.
    const int originX = static_cast<int>(std::lround(o.x + topLeft.x * s));
    const int originY = static_cast<int>(std::lround(static_cast<float>(height_) - (o.y + topLeft.y * s)));
    for (const TextPiece& piece : layout.pieces) {
        int ascent = 0;
        const Coverage* glyphs = Glyphs(piece, ascent);
        if (!glyphs) continue;
        Color c = piece.color ? *piece.color : color;
        // A piece with its own colour still fades with the whole text: 0.8 under 0.5 draws at 0.4.
        if (piece.color) c.a *= color.a;
        const int x = originX + static_cast<int>(piece.x);
        const int y = originY + static_cast<int>(piece.baseline) - ascent;
        RecordStamp(*glyphs, x, y, {0, 0, glyphs->width, glyphs->height}, c);
    }
}

// Cutting to the current clip keeps nested clips within their parents and within the output. An
// empty one leaves later operations with empty bounds, which Record drops.
void SoftwareRenderer::PushClip(const Rect& world) { clips_.push_back(ToPixels(world).Intersect(clip())); }

void SoftwareRenderer::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
}

std::optional<RgbImage> SoftwareRenderer::ReadPixels(const RectInt& screenPixels) {
    EndFrame();
    if (screenPixels.width <= 0 || screenPixels.height <= 0) return std::nullopt;
    // The request counts y from the bottom while pixels_ starts at the top: on 480 rows, y = 0
    // with height 100 starts at row 380. A rectangle reaching past the output is refused as a
    // whole, not cut.
    const int top = height_ - (screenPixels.y + screenPixels.height);
    if (screenPixels.x < 0 || top < 0 || screenPixels.x + screenPixels.width > width_ || top + screenPixels.height > height_) {
        return std::nullopt;
    }
    RgbImage image;
    image.width = screenPixels.width;
    image.height = screenPixels.height;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 3);
    uint8_t* out = image.pixels.data();
    for (int y = 0; y < image.height; ++y) {
        // The result is packed as three bytes per pixel in the order red, green, blue, top row
        // first and without padding.
        const uint32_t* row = pixels_.data() + static_cast<size_t>(top + y) * width_ + screenPixels.x;
        for (int x = 0; x < image.width; ++x) {
            *out++ = static_cast<uint8_t>(row[x] >> 16);
            *out++ = static_cast<uint8_t>(row[x] >> 8);
            *out++ = static_cast<uint8_t>(row[x]);
        }
    }
    return image;
}

void SoftwareRenderer::Sweep() {
    // Up to the limit even idle runs stay; above it only those idle for more than kTextIdleFrames
    // go, so the cache may remain larger.
    if (text_.size() <= kTextCacheSoftLimit) return;
    for (auto it = text_.begin(); it != text_.end();) {
        if (frame_ - it->second.lastUsed > kTextIdleFrames) it = text_.erase(it);
        else ++it;
    }
}

std::unique_ptr<Renderer> CreateSurfaceRenderer(int width, int height) {
    // Refused here because Resize would quietly turn such a size into 1.
    if (width <= 0 || height <= 0) {
        Debug::LogErrorf("Renderer: no {}x{} surface", width, height);
        return nullptr;
    }
    return std::make_unique<SoftwareRenderer>(width, height);
}

} // namespace Platform
