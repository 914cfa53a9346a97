// The frames recorded by the last throw on this thread (see stack_trace.h).
#pragma once

#include <span>

namespace Platform {

inline constexpr int kMaxThrowFrames = 48;
std::span<void* const> ThrowFrames();

} // namespace Platform
