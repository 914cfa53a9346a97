// The base of components that draw (Image, Text): a colour, a tint that
// buttons use for their pressed look, and whether the pointer hits it.
#pragma once

#include "platform/component.h"
#include "platform/geometry.h"

namespace Platform {

class Graphic : public Component {
public:
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    // Multiplied into the colour when drawn (pressed and disabled looks).
    Color tint() const { return tint_; }
    void SetTint(Color tint) { tint_ = tint; }
    // A raycast target catches pointer events for its node (and everything
    // drawn under it): a full-screen panel so blocks the buttons beneath.
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool target) { raycastTarget_ = target; }

protected:
    void CopyGraphicTo(Graphic& clone) const {
        CopyBaseTo(clone);
        clone.color_ = color_;
        clone.tint_ = tint_;
        clone.raycastTarget_ = raycastTarget_;
    }
    Color drawColor(float alpha) const {
        Color c = color_ * tint_;
        c.a *= alpha;
        return c;
    }

    Color color_ = Color::White();
    Color tint_ = Color::White();
    bool raycastTarget_ = true;
};

} // namespace Platform
