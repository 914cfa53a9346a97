// A picture the scene can draw: RGBA pixels kept in memory. Loaded from
// resources ("texture/ui/button") or made from a captured image (the stage
// screenshot). A loaded picture knows its size at once and decodes its pixels
// when first drawn, so screens built hidden cost nothing until shown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/capture.h"

namespace Platform {

// Always held by shared pointers (the renderer keeps a drawn picture alive
// until its frame is painted).
class Sprite : public std::enable_shared_from_this<Sprite> {
public:
    // The picture of a resource path without extension; nothing (and an error
    // naming the path) when it is missing or not a picture. One picture per
    // path while anything holds it: a hundred cells share one.
    static std::shared_ptr<const Sprite> Load(const std::string& resourcePath);
    // A PNG or JPEG file on disk (a download), decoded now with the checks
    // every picture gets, and refused when a side is over maxSide (read from
    // the header before decoding); nothing and an error naming the file
    // otherwise. Safe on any thread.
    static std::shared_ptr<const Sprite> FromFile(const std::string& file, int maxSide);
    static std::shared_ptr<const Sprite> FromImage(const RgbImage& image, std::string name = "capture");
    static std::shared_ptr<const Sprite> FromRgba(int width, int height, std::vector<uint8_t> rgba,
                                                  std::string name);
    // Pixels made on first use by decode, which fills width x height x 4 bytes
    // or returns false; a failed decode leaves the picture transparent.
    using Decoder = std::function<bool(std::vector<uint8_t>& rgba)>;
    static std::shared_ptr<const Sprite> Deferred(int width, int height, Decoder decode, std::string name);

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Rows top first, 4 bytes per pixel (R, G, B, A); decodes a deferred picture.
    const std::vector<uint8_t>& rgba() const;
    // Unique per sprite, never reused; renderers key their textures by it.
    uint64_t id() const { return id_; }

private:
    Sprite(int width, int height, std::vector<uint8_t> rgba, std::string name);
    std::string name_;
    int width_ = 0, height_ = 0;
    mutable std::vector<uint8_t> rgba_;
    bool deferred_ = false;
    mutable Decoder decode_;
    mutable std::once_flag decoded_;
    uint64_t id_ = 0;
};

using SpriteRef = std::shared_ptr<const Sprite>;

} // namespace Platform
