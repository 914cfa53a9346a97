// Stack traces as text, one frame a line: the caller's own, and the one
// taken where the last exception on this thread was thrown (C++ exceptions
// carry none, so every throw records its frames before it unwinds).
#pragma once

#include <string>

namespace Platform {

// The frames of the caller, innermost first, leaving out skip of them.
std::string CurrentStackTrace(int skip = 0);
// The frames where this thread last threw an exception; empty before the
// first throw.
std::string LastThrowStackTrace();

} // namespace Platform
