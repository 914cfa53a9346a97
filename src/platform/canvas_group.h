// CanvasGroup: an alpha for a node and everything under it (popup fades), and
// whether the group takes pointer events at all.
#pragma once

#include "platform/component.h"

namespace Platform {

class CanvasGroup : public Component {
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float alpha) { alpha_ = alpha; }
    // False: the pointer passes through the group to what lies beneath.
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool blocks) { blocksRaycasts_ = blocks; }

    std::unique_ptr<Component> Clone() const override {
        auto copy = std::make_unique<CanvasGroup>();
        CopyBaseTo(*copy);
        copy->alpha_ = alpha_;
        copy->blocksRaycasts_ = blocksRaycasts_;
        return copy;
    }

private:
    float alpha_ = 1;
    bool blocksRaycasts_ = true;
};

// RectMask: clips the drawing and the pointer hits of the node's descendants
// to the node's rectangle (list views, scroll areas).
class RectMask : public Component {
public:
    std::unique_ptr<Component> Clone() const override {
        auto copy = std::make_unique<RectMask>();
        CopyBaseTo(*copy);
        return copy;
    }
};

} // namespace Platform
