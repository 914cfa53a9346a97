// Records the frames of every throw before it unwinds: the program's
// __cxa_throw stands in front of the C++ runtime's and passes every throw on
// to it unchanged. This file must not see the runtime's own declaration.
#include "platform/throw_frames.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <cstddef>

namespace Platform {
namespace {

struct Frames {
    void* at[kMaxThrowFrames];
    int count = 0;
};
thread_local Frames lastThrow;

} // namespace

// The first frame is __cxa_throw below.
std::span<void* const> ThrowFrames() {
    if (lastThrow.count <= 1) return {};
    return {lastThrow.at + 1, static_cast<size_t>(lastThrow.count - 1)};
}

} // namespace Platform

using CxaThrow = void (*)(void*, void*, void (*)(void*));

// Interposes the C++ runtime's own throw entry point, so the name is the runtime's.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" [[noreturn]] void __cxa_throw(void* thrown, void* type, void (*destroy)(void*)) {
    static const auto next = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    if (!next) __builtin_trap(); // no C++ runtime behind us: nothing can throw
    Platform::lastThrow.count = backtrace(Platform::lastThrow.at, Platform::kMaxThrowFrames);
    next(thrown, type, destroy);
    __builtin_unreachable();
}
