/*
 * Draws rectangles, rounded corners, sprites and text through SDL, turning world rectangles with y
 * upwards into whole output pixels with y downwards. BeginFrame clears the target and advances the
 * frame counter, draw calls go straight to SDL, and Present shows the result. Textures are made on
 * first use and cached by radius, sprite id or text run; the counter marks when text and sprites
 * were last used, so that Sweep can free idle ones. Tint, blend mode and clip are lasting SDL
 * state, so drawing sets or restores them around its calls. Pixels must be read before Present,
 * which invalidates SDL's back buffer.
 */
#include "platform/sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/logger.h"
#include "platform/screen.h"
#include "platform/sdl/surface_renderer.h"
#include "platform/text_layout.h"

namespace Platform {
namespace {

constexpr size_t kTextCacheSoftLimit = 1024;
constexpr uint64_t kTextIdleFrames = 300;
constexpr uint64_t kSpriteIdleFrames = 600;

// Clamping comes first because a float outside 0..255 must not be cast to Uint8. Adding a half
// rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// The modulation stays on the texture after the draw. As cached textures are shared by draws of
// different colours, each draw has to call this before copying.
void Tint(SDL_Texture* texture, Color c) {
    SDL_SetTextureColorMod(texture, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(texture, Byte(c.a));
}

// The three numbers come before the text, so a '|' inside the text cannot make two different
// pieces share a key. Colour is left out on purpose: the cached run is white and tinted when
// drawn.
std::string TextKey(const TextPiece& piece) {
    std::string key;
    key.reserve(piece.text.size() + 16);
    key += std::to_string(piece.face);
    key += '|';
    key += std::to_string(piece.pixelSize);
    key += '|';
    key += std::to_string(static_cast<int>(piece.style));
    key += '|';
    key += piece.text;
    return key;
}

} // namespace

// Blending is the standing draw mode; methods that switch it off put it back before they return.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface) : renderer_(renderer), surface_(surface) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() {
    // Textures belong to the renderer and go before it; the surface goes last, since a software
    // renderer draws into it.
    for (auto& [k, t] : textCache_) SDL_DestroyTexture(t.texture);
    for (auto& [k, t] : spriteCache_) SDL_DestroyTexture(t.texture);
    for (auto& [k, t] : circles_) SDL_DestroyTexture(t.texture);
    if (Renderer::Current() == this) Renderer::SetCurrent(nullptr);
    SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

int SdlRenderer::outputWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlRenderer::outputHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

// Both edges are rounded and the size is their difference, rather than rounding the size itself.
// With scale 2, no offset and a height of 600, the world rectangle {10, 20, 30, 40} becomes {20,
// 480, 60, 80}: its upper edge at 60 lies at 600 - 120.
SDL_FRect SdlRenderer::ToPixels(const Rect& world) const {
    const float s = Screen::canvasScale();
    const Vector2 o = Screen::canvasOffset();
    const float height = static_cast<float>(Screen::height());
    // Whole pixels, so that neighbouring rectangles meet without seams.
    const float x0 = std::round(o.x + world.x * s);
    const float x1 = std::round(o.x + (world.x + world.width) * s);
    const float y0 = std::round(height - (o.y + (world.y + world.height) * s));
    const float y1 = std::round(height - (o.y + world.y * s));
    return {x0, y0, x1 - x0, y1 - y0};
}

void SdlRenderer::SetDrawColor(Color c) { SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)); }

void SdlRenderer::BeginFrame(Color background) {
    ++frame_;
    // Clips left over from an unbalanced PushClip must not reach into the new frame.
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SetDrawColor(background);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (frame_ % 60 == 0) Sweep();
}

void SdlRenderer::FillRect(const Rect& world, Color color) {
    if (color.a <= 0) return;
    const SDL_FRect r = ToPixels(world);
    if (r.w <= 0 || r.h <= 0) return;
    // An opaque colour replaces the pixels, so it needs no blending with what lies beneath.
    SDL_SetRenderDrawBlendMode(renderer_, color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SetDrawColor(color);
    SDL_RenderFillRectF(renderer_, &r);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Makes a white disc whose alpha is the coverage, so that Tint can give it any colour. The cache
// keeps one per pixel radius until the renderer is destroyed, as Sweep leaves circles alone.
SDL_Texture* SdlRenderer::CircleTexture(int radius) {
    if (auto it = circles_.find(radius); it != circles_.end()) return it->second.texture;
    const int size = radius * 2;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* pixels = static_cast<Uint8*>(s->pixels);
    // Coverage by 4x4 samples per pixel: smooth edges at any radius.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const float dx = x + (sx + 0.5f) / 4 - radius;
                    const float dy = y + (sy + 0.5f) / 4 - radius;
                    if (dx * dx + dy * dy <= static_cast<float>(radius * radius)) ++inside;
                }
            }
            Uint8* p = pixels + y * s->pitch + x * 4;
            p[0] = p[1] = p[2] = 255;
            // All 16 samples inside give 255 and none gives 0. For radius 1 each pixel has 13
            // samples inside, hence 13 * 255 / 16 = 207.
            p[3] = static_cast<Uint8>(inside * 255 / 16);
        }
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    circles_[radius] = {t, size, size, frame_};
    return t;
}

void SdlRenderer::FillRoundedRect(const Rect& world, float radius, Color color) {
    if (color.a <= 0) return;
    const SDL_FRect f = ToPixels(world);
    const int x = static_cast<int>(f.x), y = static_cast<int>(f.y);
    const int w = static_cast<int>(f.w), h = static_cast<int>(f.h);
    if (w <= 0 || h <= 0) return;
    // Limiting the radius to half of each side keeps the four corners from overlapping. A 100x30
    // box asked for radius 20 gets 15, and its side bands then have no height and are skipped.
    const int r = std::min({static_cast<int>(std::lround(radius * Screen::canvasScale())), w / 2, h / 2});
    if (r < 1) {
        FillRect(world, color);
        return;
    }
    SDL_Texture* circle = CircleTexture(r);
    SetDrawColor(color);
    SDL_SetRenderDrawBlendMode(renderer_, color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // The bands and corners tile the box without overlap, so a translucent colour is blended once
    // per pixel. For 100x40 at the origin with r = 10 they are {10, 0, 80, 40}, {0, 10, 10, 20}
    // and {90, 10, 10, 20}.
    const SDL_Rect bands[] = {{x + r, y, w - 2 * r, h}, {x, y + r, r, h - 2 * r}, {x + w - r, y + r, r, h - 2 * r}};
    for (const SDL_Rect& band : bands) {
        if (band.w > 0 && band.h > 0) SDL_RenderFillRect(renderer_, &band);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (!circle) return;
    Tint(circle, color);
    // Each pair is a quarter of the disc and the corner it lands on, both r by r, so the copy does
    // not scale.
    const SDL_Rect corners[4][2] = {
        {{0, 0, r, r}, {x, y, r, r}},
        {{r, 0, r, r}, {x + w - r, y, r, r}},
        {{0, r, r, r}, {x, y + h - r, r, r}},
        {{r, r, r, r}, {x + w - r, y + h - r, r, r}},
    };
    for (const auto& c : corners) SDL_RenderCopy(renderer_, circle, &c[0], &c[1]);
}

SDL_Texture* SdlRenderer::SpriteTexture(const Sprite& sprite) {
    if (auto it = spriteCache_.find(sprite.id()); it != spriteCache_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    // SDL asks for a non-const pointer, yet the pixels are only read here. The surface borrows
    // them without copying, and freeing it leaves the sprite's data in place.
    auto* data = const_cast<uint8_t*>(sprite.rgba().data());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(data, sprite.width(), sprite.height(), 32,
                                                        sprite.width() * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Texture* t = s ? SDL_CreateTextureFromSurface(renderer_, s) : nullptr;
    if (s) SDL_FreeSurface(s);
    if (!t) {
        Debug::LogErrorf("Renderer: cannot upload the picture '{}': {}", sprite.name(), SDL_GetError());
    } else {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    // A failed upload is stored as null too, so later draws of the sprite skip it without trying
    // and logging again while the entry lasts.
    spriteCache_[sprite.id()] = {t, sprite.width(), sprite.height(), frame_};
    return t;
}

void SdlRenderer::DrawSprite(const Sprite& sprite, const Rect& world, Color tint) {
    if (tint.a <= 0) return;
    SDL_Texture* t = SpriteTexture(sprite);
    if (!t) return;
    const SDL_FRect dst = ToPixels(world);
    Tint(t, tint);
    SDL_RenderCopyF(renderer_, t, nullptr, &dst);
}

SDL_Texture* SdlRenderer::TextTexture(const TextPiece& piece, int& w, int& h, int& ascent) {
    TTF_Font* font = fonts_.Font(piece.face, piece.pixelSize, piece.style);
    if (!font) return nullptr;
    // The ascent is not part of the cache entry, so it has to be set before the lookup can return
    // early.
    ascent = TTF_FontAscent(font);
    const std::string key = TextKey(piece);
    if (auto it = textCache_.find(key); it != textCache_.end()) {
        it->second.lastUsed = frame_;
        w = it->second.width;
        h = it->second.height;
        return it->second.texture;
    }
    SDL_Texture* t = nullptr;
    // White text takes on exactly the colour passed to Tint, which lets one texture serve a run in
    // all its colours.
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, piece.text.c_str(), SDL_Color{255, 255, 255, 255});
    if (s) {
        t = SDL_CreateTextureFromSurface(renderer_, s);
        w = s->w;
        h = s->h;
        SDL_FreeSurface(s);
        if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    textCache_[key] = {t, w, h, frame_};
    return t;
}

void SdlRenderer::DrawText(const TextLayout& layout, Vector2 topLeft, Color color) {
    const float s = Screen::canvasScale();
    const Vector2 o = Screen::canvasOffset();
    // The origin is rounded once and the pieces are offset from it in pixels; their positions are
    // not scaled again.
    const float originX = std::round(o.x + topLeft.x * s);
    const float originY = std::round(static_cast<float>(Screen::height()) - (o.y + topLeft.y * s));
    for (const TextPiece& piece : layout.pieces) {
        int w = 0, h = 0, ascent = 0;
        SDL_Texture* t = TextTexture(piece, w, h, ascent);
        if (!t) continue;
        Color c = piece.color ? *piece.color : color;
        // A piece's own colour replaces the caller's, but the caller's alpha still fades it: 0.5
        // on 0.5 draws at 0.25.
        if (piece.color) c.a *= color.a;
        if (c.a <= 0) continue;
        Tint(t, c);
        // The texture's top lies one ascent above the baseline: origin 100, baseline 20 and ascent
        // 16 put it at 104.
        const SDL_Rect dst{static_cast<int>(originX + piece.x), static_cast<int>(originY + piece.baseline) - ascent, w, h};
        SDL_RenderCopy(renderer_, t, nullptr, &dst);
    }
}

void SdlRenderer::ApplyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const SDL_Rect& r = clips_.back();
    // An empty clip must hide everything; SDL would read it as "no clip".
    const SDL_Rect none{-2, -2, 1, 1};
    SDL_RenderSetClipRect(renderer_, r.w > 0 && r.h > 0 ? &r : &none);
}

// Each entry is already cut to the one below it, so ApplyClip needs only the top of the stack.
// Inside {0, 0, 100, 100}, pushing {50, 50, 100, 100} stores {50, 50, 50, 50}. Without overlap the
// entry is empty, and so are the clips nested in it.
void SdlRenderer::PushClip(const Rect& world) {
    const SDL_FRect f = ToPixels(world);
    SDL_Rect r{static_cast<int>(f.x), static_cast<int>(f.y), static_cast<int>(f.w), static_cast<int>(f.h)};
    if (!clips_.empty()) {
        SDL_Rect both{};
        if (!SDL_IntersectRect(&clips_.back(), &r, &both)) both = {0, 0, 0, 0};
        r = both;
    }
    clips_.push_back(r);
    ApplyClip();
}

void SdlRenderer::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
    ApplyClip();
}

std::optional<RgbImage> SdlRenderer::ReadPixels(const RectInt& screenPixels) {
    if (screenPixels.width <= 0 || screenPixels.height <= 0) return std::nullopt;
    // The request counts y from the bottom and SDL from the top: with an output height of 600, y =
    // 100 and height 50 start at row 450.
    const SDL_Rect r{screenPixels.x, outputHeight() - (screenPixels.y + screenPixels.height), screenPixels.width,
                     screenPixels.height};
    RgbImage image;
    image.width = r.w;
    image.height = r.h;
    image.pixels.resize(static_cast<size_t>(r.w) * r.h * 3);
    SDL_RenderSetClipRect(renderer_, nullptr);
    const int result = SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGB24, image.pixels.data(), r.w * 3);
    // Restored before the result is checked, so that a failed read keeps the caller's clip as
    // well.
    ApplyClip();
    if (result != 0) {
        Debug::LogErrorf("Capture: cannot read the screen: {}", SDL_GetError());
        return std::nullopt;
    }
    return image;
}

void SdlRenderer::Present() { SDL_RenderPresent(renderer_); }

namespace {
// Frees the textures of a cache not drawn for idleFrames.
template <typename Cache>
void DropIdle(Cache& cache, uint64_t frame, uint64_t idleFrames) {
    for (auto it = cache.begin(); it != cache.end();) {
        // Last used in frame 100, a sprite survives the sweep at frame 660, being 560 frames idle,
        // and goes at 720 after 620.
        if (frame - it->second.lastUsed > idleFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}
} // namespace

void SdlRenderer::Sweep() {
    // The limit is soft: above it only idle runs go, so a screen full of text in use may keep
    // more. Sprites are checked on every sweep, whatever their number.
    if (textCache_.size() > kTextCacheSoftLimit) DropIdle(textCache_, frame_, kTextIdleFrames);
    DropIdle(spriteCache_, frame_, kSpriteIdleFrames);
}

std::unique_ptr<Renderer> CreateSurfaceRenderer(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Debug::LogErrorf("Renderer: cannot make a {}x{} surface: {}", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        Debug::LogErrorf("Renderer: no software renderer: {}", SDL_GetError());
        // Until the SdlRenderer exists nothing else owns the surface, so this path has to free it.
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::make_unique<SdlRenderer>(renderer, surface);
}

} // namespace Platform
