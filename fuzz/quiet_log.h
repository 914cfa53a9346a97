// The game's log is dropped while fuzzing: every broken input logs an error,
// and printing millions of them would be most of the run.
#pragma once

#include <string>

#include "platform/logger.h"

namespace FuzzSupport {

inline void QuietGameLog() {
    Platform::Logger::SetHandler([](const std::string&, const std::string&, Platform::LogType) {});
}

} // namespace FuzzSupport
