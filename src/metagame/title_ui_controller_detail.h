// What the files of the title controller share among themselves; not for other callers.
#pragma once

#include <string>

#include "app/app_common.h"
#include "metagame/optional_widgets.h"
#include "platform/node.h"
#include "platform/text.h"

namespace MetaGame::detail {

using OptionalWidgets::SetActive;
using OptionalWidgets::SetText;

inline App::AppCommon* AppObject() { return App::AppCommon::instance(); }

// The value of a game_systems row; empty, with a logged error, when it is missing.
std::string GameSystemsRow(int id);

// The first step of every play and replay.
void EnterStage();

} // namespace MetaGame::detail
