// A picture the scene can draw: RGBA pixels kept in memory, uploaded by the
// renderer on first use. Loaded from resources ("texture/ui/button") or made
// from a captured image (the stage screenshot).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture.h"

namespace Platform {

class Sprite {
public:
    // The decoded picture of a resource path without extension; nothing (and
    // an error naming the path) when it is missing or not a picture.
    static std::shared_ptr<const Sprite> Load(const std::string& resourcePath);
    static std::shared_ptr<const Sprite> FromImage(const RgbImage& image, std::string name = "capture");
    static std::shared_ptr<const Sprite> FromRgba(int width, int height, std::vector<uint8_t> rgba,
                                                  std::string name);

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Rows top first, 4 bytes per pixel (R, G, B, A).
    const std::vector<uint8_t>& rgba() const { return rgba_; }
    // Unique per sprite, never reused; renderers key their textures by it.
    uint64_t id() const { return id_; }

private:
    Sprite(int width, int height, std::vector<uint8_t> rgba, std::string name);
    std::string name_;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> rgba_;
    uint64_t id_ = 0;
};

using SpriteRef = std::shared_ptr<const Sprite>;

} // namespace Platform
