// What the files of Wordlace share among themselves; not for other callers.
#pragma once

#include <memory>

#include "platform/routine.h"

namespace App::detail {

// The wait of the start-up steps: until a completion clears the flag.
inline Platform::WaitWhile WhileSet(const std::shared_ptr<bool>& flag) {
    return Platform::WaitWhile{[flag] { return *flag; }};
}

} // namespace App::detail
