// The title's top row of round buttons: the shown ones close up against the
// sound button, so a hidden one (the ads removal) leaves no hole in the row.
#pragma once

#include <vector>

#include "platform/node.h"

namespace MetaGame {

// Design distance between the centres of two neighbouring buttons of the row.
inline constexpr float kTopRowStep = 100;

// Places the shown buttons of rightToLeft one step apart, leftwards from
// anchor (the row's fixed right end); each keeps its height, hidden ones their place.
void PackTopRow(const Platform::Node* anchor, const std::vector<Platform::Node*>& rightToLeft);

} // namespace MetaGame
