// What the popups do to the nodes and labels a scene may leave out: each
// call does nothing when its widget is absent.
#pragma once

#include <string>

#include "platform/node.h"
#include "platform/text.h"

namespace MetaGame::OptionalWidgets {

inline void SetActive(Platform::Node* node, bool active) {
    if (node) node->SetActive(active);
}

inline void SetText(Platform::Text* label, const std::string& text) {
    if (label) label->SetText(text);
}

inline bool Shown(const Platform::Node* node) { return node && node->activeSelf(); }

} // namespace MetaGame::OptionalWidgets
