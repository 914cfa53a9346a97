// What the files of the title controller share among themselves; not for other callers.
#pragma once

#include <string>

#include "app/app_common.h"
#include "platform/node.h"
#include "platform/text.h"

namespace MetaGame::detail {

inline void SetActive(Platform::Node* node, bool active) {
    if (node) node->SetActive(active);
}

inline void SetText(Platform::Text* label, const std::string& text) {
    if (label) label->SetText(text);
}

inline App::AppCommon* AppObject() { return App::AppCommon::instance(); }

// The value of a game_systems row; empty, with a logged error, when it is missing.
std::string GameSystemsRow(int id);

// The first step of every play and replay.
void EnterStage();

} // namespace MetaGame::detail
