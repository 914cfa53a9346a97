// Pictures through SDL2_image: sprites from resources, PNG files in and out.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "platform/capture.h"
#include "platform/logger.h"
#include "platform/resources.h"
#include "platform/sprite.h"

namespace Platform {
namespace {

// Sides beyond this are no screen's picture; refusing them keeps a damaged
// header from asking for gigabytes.
constexpr uint32_t kMaxSide = 16384;

void InitImageLibrary() {
    static const bool ready = (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) & IMG_INIT_PNG) != 0;
    if (!ready) Debug::LogErrorf("Pictures: PNG support did not start: {}", IMG_GetError());
}

// Rows top first, 4 bytes per pixel (RGBA), from any surface.
bool ToRgba(SDL_Surface* surface, std::vector<uint8_t>& out) {
    const size_t row = static_cast<size_t>(surface->w) * 4;
    auto copy = [&](const SDL_Surface* rgba) {
        const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
        if (static_cast<size_t>(rgba->pitch) == row) {
            out.assign(pixels, pixels + row * rgba->h);
            return;
        }
        out.resize(row * rgba->h);
        for (int y = 0; y < rgba->h; ++y) {
            std::memcpy(out.data() + y * row, pixels + static_cast<size_t>(y) * rgba->pitch, row);
        }
    };
    // PNGs with alpha come out of the decoder as RGBA already.
    if (surface->format->format == SDL_PIXELFORMAT_RGBA32) {
        copy(surface);
        return true;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    copy(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

uint32_t BigEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Every chunk of a PNG lies within the file, up to IEND. The image library's
// reader does not stop at the end of a file: a chunk that claims more bytes
// than are left has the decoder read on through stale memory, for minutes.
bool PngChunksComplete(const std::vector<unsigned char>& bytes) {
    size_t at = sizeof kPngSignature;
    while (at <= bytes.size() && bytes.size() - at >= 12) {
        const uint32_t length = BigEndian32(&bytes[at]);
        if (bytes.size() - at - 12 < length) return false;
        const bool end = std::memcmp(&bytes[at + 4], "IEND", 4) == 0;
        at += 12 + static_cast<size_t>(length);
        if (end) return true;
    }
    return false;
}

// The file decoded from memory. Only the formats pictures ship in reach a
// decoder: SDL_image would otherwise try each of its own on any file (SVG,
// XCF, ...), with their faults.
SDL_Surface* LoadPicture(const std::string& file, bool jpegToo) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        SDL_SetError("cannot open the file");
        return nullptr;
    }
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        SDL_SetError("too large for a picture");
        return nullptr;
    }
    const bool png = bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0;
    if (png && !PngChunksComplete(bytes)) {
        SDL_SetError("a damaged PNG: its chunks run past the end of the file");
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    SDL_Surface* surface = nullptr;
    if (png) {
        surface = IMG_LoadPNG_RW(rw);
    } else if (jpegToo && IMG_isJPG(rw)) {
        surface = IMG_LoadJPG_RW(rw);
    } else {
        SDL_SetError(jpegToo ? "not a PNG or JPEG picture" : "not a PNG file");
    }
    SDL_RWclose(rw);
    return surface;
}

// A picture file decoded now; nothing (and an error) when it cannot be.
bool DecodeFile(const std::string& file, const std::string& resourcePath, int& width, int& height,
                std::vector<uint8_t>& rgba) {
    InitImageLibrary();
    SDL_Surface* surface = LoadPicture(file, true);
    if (!surface) {
        Debug::LogErrorf("Picture '{}' cannot be read: {}", resourcePath, IMG_GetError());
        return false;
    }
    const bool ok = ToRgba(surface, rgba);
    width = surface->w;
    height = surface->h;
    SDL_FreeSurface(surface);
    if (!ok) Debug::LogErrorf("Picture '{}' cannot be converted: {}", resourcePath, SDL_GetError());
    return ok;
}

// The size in a PNG file's header; false when the file does not start as a PNG.
bool PngSize(const std::string& file, uint32_t& width, uint32_t& height) {
    unsigned char head[24];
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    if (std::memcmp(head, kPngSignature, sizeof kPngSignature) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    width = BigEndian32(head + 16);
    height = BigEndian32(head + 20);
    return true;
}

// The size in a baseline or progressive JPEG's frame header; false when the
// file does not start as a JPEG or has no frame header.
bool JpegSize(const std::string& file, uint32_t& width, uint32_t& height) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
    size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        const unsigned char marker = bytes[at + 1];
        const size_t length = static_cast<size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && length >= 7 && at + 9 <= bytes.size()) {
            height = static_cast<uint32_t>(bytes[at + 5]) << 8 | bytes[at + 6];
            width = static_cast<uint32_t>(bytes[at + 7]) << 8 | bytes[at + 8];
            return true;
        }
        if (marker == 0xD9 || marker == 0xDA || length < 2) return false;
        at += 2 + length;
    }
    return false;
}

bool SizeFits(const std::string& resourcePath, uint32_t width, uint32_t height, uint32_t maxSide = kMaxSide) {
    if (width > 0 && height > 0 && width <= maxSide && height <= maxSide) return true;
    Debug::LogErrorf("Picture '{}' says it is {}x{}: no picture of a screen", resourcePath, width, height);
    return false;
}

std::shared_ptr<const Sprite> LoadFile(const std::string& resourcePath) {
    const std::optional<std::string> file = Resources::Find(resourcePath);
    if (!file) {
        Debug::LogErrorf("Picture '{}' not found", resourcePath);
        return nullptr;
    }
    if (uint32_t pngWidth = 0, pngHeight = 0; PngSize(*file, pngWidth, pngHeight)) {
        if (!SizeFits(resourcePath, pngWidth, pngHeight)) return nullptr;
        // Decoded when first drawn: the popups and screens built hidden at start-up wait until shown.
        const int width = static_cast<int>(pngWidth), height = static_cast<int>(pngHeight);
        return Sprite::Deferred(width, height, [file = *file, resourcePath, width, height](std::vector<uint8_t>& rgba) {
            int w = 0, h = 0;
            return DecodeFile(file, resourcePath, w, h, rgba) && w == width && h == height;
        }, resourcePath);
    }
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    if (!DecodeFile(*file, resourcePath, width, height, rgba)) return nullptr;
    if (!SizeFits(resourcePath, static_cast<uint32_t>(width), static_cast<uint32_t>(height))) return nullptr;
    return Sprite::FromRgba(width, height, std::move(rgba), resourcePath);
}

// Never destroyed: a picture loaded or dropped while the process exits finds it still there.
struct LoadedPictures {
    std::mutex mutex;
    std::vector<std::string> roots;  // the resource roots the paths were found in
    std::unordered_map<std::string, std::weak_ptr<const Sprite>> byPath;
};

LoadedPictures& Loaded() {
    static LoadedPictures* loaded = new LoadedPictures();
    return *loaded;
}

} // namespace

std::shared_ptr<const Sprite> Sprite::Load(const std::string& resourcePath) {
    LoadedPictures& loaded = Loaded();
    std::lock_guard lock(loaded.mutex);
    if (const std::vector<std::string>& roots = Resources::Roots(); roots != loaded.roots) {
        loaded.byPath.clear();  // other roots, other files
        loaded.roots = roots;
    }
    if (auto it = loaded.byPath.find(resourcePath); it != loaded.byPath.end()) {
        if (auto sprite = it->second.lock()) return sprite;
    }
    auto sprite = LoadFile(resourcePath);
    if (sprite) {
        loaded.byPath[resourcePath] = sprite;
    } else {
        loaded.byPath.erase(resourcePath);
    }
    return sprite;
}

std::shared_ptr<const Sprite> Sprite::FromFile(const std::string& file, int maxSide) {
    const uint32_t limit = static_cast<uint32_t>(std::clamp(maxSide, 1, static_cast<int>(kMaxSide)));
    uint32_t headerWidth = 0, headerHeight = 0;
    if (!PngSize(file, headerWidth, headerHeight) && !JpegSize(file, headerWidth, headerHeight)) {
        Debug::LogErrorf("Picture '{}' is not a PNG or JPEG picture", file);
        return nullptr;
    }
    if (!SizeFits(file, headerWidth, headerHeight, limit)) return nullptr;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    if (!DecodeFile(file, file, width, height, rgba)) return nullptr;
    if (!SizeFits(file, static_cast<uint32_t>(width), static_cast<uint32_t>(height), limit)) return nullptr;
    return FromRgba(width, height, std::move(rgba), file);
}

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
    SDL_Surface* surface = LoadPicture(path, false);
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
