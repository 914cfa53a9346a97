/*
 * Steps leftwards through the shown buttons only: from an anchor at x 500 they land at 400, 300
 * and so on, without gaps.
 */
#include "metagame/title_top_row.h"

namespace MetaGame {

void PackTopRow(const Platform::Node* anchor, const std::vector<Platform::Node*>& rightToLeft) {
    if (!anchor) return;
    float x = anchor->anchoredPosition().x;
    for (Platform::Node* button : rightToLeft) {
        if (!button || !button->activeSelf()) continue;
        x -= kTopRowStep;
        button->SetAnchoredPosition({x, button->anchoredPosition().y});
    }
}

} // namespace MetaGame
