// Image: a coloured rectangle, a sprite, or a rounded rectangle (panels
// without a picture). Disabling the component hides the picture, not the node.
#pragma once

#include <string>

#include "platform/graphic.h"
#include "platform/sprite.h"

namespace Platform {

struct ImageDef {
    Color color = Color::White();
    std::string sprite;        // resource path; empty: a plain shape
    float cornerRadius = 0;    // world units; 0: square corners
    bool raycastTarget = true;
    bool preserveAspect = false;
};

class Image : public Graphic {
public:
    Image() = default;
    explicit Image(const ImageDef& def);

    const SpriteRef& sprite() const { return sprite_; }
    void SetSprite(SpriteRef sprite) { sprite_ = std::move(sprite); }
    // Loads the sprite of a resource path; a missing picture logs an error and
    // leaves the image a plain shape.
    void SetSpritePath(const std::string& resourcePath);
    float cornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(float radius) { cornerRadius_ = radius; }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool preserve) { preserveAspect_ = preserve; }

    std::unique_ptr<Component> Clone() const override;

protected:
    void Draw(const DrawContext& context) override;

private:
    SpriteRef sprite_;
    float cornerRadius_ = 0;
    bool preserveAspect_ = false;
};

} // namespace Platform
