/*
 * Draws a sprite, a rounded rectangle or a plain one, in that order of preference, tinted with the
 * graphic's colour. A sprite therefore ignores the corner radius.
 */
#include "platform/image.h"

#include <algorithm>

#include "platform/logger.h"
#include "platform/renderer.h"

namespace Platform {

Image::Image(const ImageDef& def) {
    color_ = def.color;
    raycastTarget_ = def.raycastTarget;
    cornerRadius_ = def.cornerRadius;
    preserveAspect_ = def.preserveAspect;
    if (!def.sprite.empty()) SetSpritePath(def.sprite);
}

void Image::SetSpritePath(const std::string& resourcePath) {
    // An empty path removes the sprite, and Draw falls back to a shape.
    sprite_ = resourcePath.empty() ? nullptr : Sprite::Load(resourcePath);
}

std::unique_ptr<Component> Image::Clone() const {
    // A new field has to be copied here too, or clones silently get its default.
    auto copy = std::make_unique<Image>();
    CopyGraphicTo(*copy);
    copy->sprite_ = sprite_;
    copy->cornerRadius_ = cornerRadius_;
    copy->preserveAspect_ = preserveAspect_;
    return copy;
}

void Image::Draw(const DrawContext& context) {
    const Color c = drawColor(context.alpha);
    if (c.a <= 0) return;
    Rect area = context.worldRect;
    if (sprite_) {
        if (preserveAspect_ && sprite_->width() > 0 && sprite_->height() > 0) {
            const float aspect = static_cast<float>(sprite_->width()) / static_cast<float>(sprite_->height());
            // The largest size of the sprite's shape that fits, centred. A 200x100 sprite in a
            // 100x100 area has aspect 2, so w = 100, h = 50 and 25 stays free above and below.
            const float w = std::min(area.width, area.height * aspect);
            const float h = w / aspect;
            area = {area.x + (area.width - w) / 2, area.y + (area.height - h) / 2, w, h};
        }
        context.renderer.DrawSprite(*sprite_, area, c);
    } else if (cornerRadius_ > 0) {
        context.renderer.FillRoundedRect(area, cornerRadius_ * context.toWorld.scale.y, c);
    } else {
        context.renderer.FillRect(area, c);
    }
}

} // namespace Platform
