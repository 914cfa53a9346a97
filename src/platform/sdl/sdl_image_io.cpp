// Pictures through SDL2_image: sprites from resources, PNG files in and out.
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <map>
#include <mutex>

#include "platform/capture.h"
#include "platform/logger.h"
#include "platform/resources.h"
#include "platform/sprite.h"

namespace Platform {
namespace {

void InitImageLibrary() {
    static const bool ready = (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) & IMG_INIT_PNG) != 0;
    if (!ready) Debug::LogErrorf("Pictures: PNG support did not start: {}", IMG_GetError());
}

// Rows top first, 4 bytes per pixel (RGBA), from any surface.
bool ToRgba(SDL_Surface* surface, std::vector<uint8_t>& out) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    out.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(out.data() + static_cast<size_t>(y) * rgba->w * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    return true;
}

std::shared_ptr<const Sprite> Decode(const std::string& resourcePath);

} // namespace

std::shared_ptr<const Sprite> Sprite::Load(const std::string& resourcePath) {
    // Screens show the same pictures many times over (cells, buttons): decode each once
    // while anything still shows it.
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<const Sprite>> loaded;
    std::lock_guard lock(mutex);
    if (auto it = loaded.find(resourcePath); it != loaded.end()) {
        if (auto sprite = it->second.lock()) return sprite;
    }
    auto sprite = Decode(resourcePath);
    if (sprite) loaded[resourcePath] = sprite;
    return sprite;
}

namespace {
std::shared_ptr<const Sprite> Decode(const std::string& resourcePath) {
    InitImageLibrary();
    const std::optional<std::string> file = Resources::Find(resourcePath);
    if (!file) {
        Debug::LogErrorf("Picture '{}' not found", resourcePath);
        return nullptr;
    }
    SDL_Surface* surface = IMG_Load(file->c_str());
    if (!surface) {
        Debug::LogErrorf("Picture '{}' cannot be read: {}", resourcePath, IMG_GetError());
        return nullptr;
    }
    std::vector<uint8_t> rgba;
    const bool ok = ToRgba(surface, rgba);
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!ok) {
        Debug::LogErrorf("Picture '{}' cannot be converted: {}", resourcePath, SDL_GetError());
        return nullptr;
    }
    return Sprite::FromRgba(w, h, std::move(rgba), resourcePath);
}
} // namespace

bool WritePng(const RgbImage& image, const std::string& path) {
    InitImageLibrary();
    if (image.empty() || image.pixels.size() != static_cast<size_t>(image.width) * image.height * 3) {
        Debug::LogErrorf("PNG '{}': no picture to write", path);
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                                              image.height, 24, image.width * 3,
                                                              SDL_PIXELFORMAT_RGB24);
    if (!surface) {
        Debug::LogErrorf("PNG '{}': {}", path, SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!ok) Debug::LogErrorf("PNG '{}' cannot be written: {}", path, IMG_GetError());
    return ok;
}

std::optional<RgbImage> ReadPng(const std::string& path) {
    InitImageLibrary();
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) {
        Debug::LogErrorf("PNG '{}' cannot be read: {}", path, IMG_GetError());
        return std::nullopt;
    }
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(surface);
    if (!rgb) return std::nullopt;
    RgbImage image;
    image.width = rgb->w;
    image.height = rgb->h;
    image.pixels.resize(static_cast<size_t>(rgb->w) * rgb->h * 3);
    for (int y = 0; y < rgb->h; ++y) {
        std::memcpy(image.pixels.data() + static_cast<size_t>(y) * rgb->w * 3,
                    static_cast<const uint8_t*>(rgb->pixels) + static_cast<size_t>(y) * rgb->pitch,
                    static_cast<size_t>(rgb->w) * 3);
    }
    SDL_FreeSurface(rgb);
    return image;
}

} // namespace Platform
