// The Renderer on an SDL_Renderer: a window's (accelerated) or a software
// renderer drawing into an SDL_Surface (headless). Text runs and sprites are
// cached as textures; rounded corners come from one cached circle per radius.
#pragma once

#include <SDL.h>

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/renderer.h"
#include "platform/sdl/sdl_fonts.h"

namespace Platform {

class SdlRenderer : public Renderer {
public:
    // Takes ownership of renderer (and of surface, when drawing into one).
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface);
    ~SdlRenderer() override;

    int outputWidth() const override;
    int outputHeight() const override;
    void BeginFrame(Color background) override;
    void FillRect(const Rect& world, Color color) override;
    void FillRoundedRect(const Rect& world, float radius, Color color) override;
    void DrawSprite(const Sprite& sprite, const Rect& world, Color tint) override;
    void DrawText(const TextLayout& layout, Vector2 topLeft, Color color) override;
    void PushClip(const Rect& world) override;
    void PopClip() override;
    FontService& fonts() override { return fonts_; }
    std::optional<RgbImage> ReadPixels(const RectInt& screenPixels) override;
    void Present() override;

    SDL_Renderer* sdl() const { return renderer_; }
    size_t cachedTextCount() const { return textCache_.size(); }

private:
    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };

    SDL_FRect ToPixels(const Rect& world) const;
    void SetDrawColor(Color c);
    SDL_Texture* TextTexture(const struct TextPiece& piece, int& w, int& h, int& ascent);
    SDL_Texture* SpriteTexture(const Sprite& sprite);
    SDL_Texture* CircleTexture(int radius);
    void ApplyClip();
    void Sweep();

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SdlFonts fonts_;
    std::vector<SDL_Rect> clips_;
    uint64_t frame_ = 0;
    std::unordered_map<std::string, CachedTexture> textCache_;
    std::unordered_map<uint64_t, CachedTexture> spriteCache_;
    std::unordered_map<int, CachedTexture> circles_;
};

} // namespace Platform
