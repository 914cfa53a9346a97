#include "metagame/title_ui_controller.h"

#include <algorithm>

#include "platform/advertising.h"
#include "platform/node.h"

namespace MetaGame {

using Platform::Node;
using Platform::Vector2;

void UIController::Update() {
    KeepClearOfBanner();
    HandleKeys();
}

void UIController::KeepClearOfBanner() {
    Node* safe = m_Title ? m_Title->Find("Safe") : nullptr;
    if (!safe) return;
    const Platform::Rect area = safe->WorldRect();
    // How far the strip reaches into the safe area at its edge.
    float down = 0, up = 0;
    if (const auto strip = Platform::Advertising::Current().ShownBannerRect()) {
        if (strip->center().y >= area.center().y) {
            down = std::max(0.0f, area.max().y - strip->y);
        } else {
            up = std::max(0.0f, strip->max().y - area.y);
        }
    }
    const Vector2 shift{down, up};
    if (shift == bannerShift_ && placed_.size() == safe->childCount()) return;
    bannerShift_ = shift;
    // Each child's side is taken once, where the scene put it (a child added
    // later is taken when first seen, before it is moved).
    std::vector<PlacedChild> placed;
    for (size_t i = 0; i < safe->childCount(); ++i) {
        Node* child = safe->GetChild(i);
        const auto known = std::find_if(placed_.begin(), placed_.end(), [child](const PlacedChild& p) {
            return p.node == child;
        });
        placed.push_back(known != placed_.end()
                             ? *known
                             : PlacedChild{child, child->anchoredPosition(),
                                           child->WorldRect().center().y >= area.center().y});
        const PlacedChild& p = placed.back();
        // Only the height is the banner's: the top row packs its buttons sideways itself.
        child->SetAnchoredPosition({child->anchoredPosition().x, p.position.y + (p.upperHalf ? -down : up)});
    }
    placed_ = std::move(placed);
}

} // namespace MetaGame
