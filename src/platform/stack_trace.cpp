/*
 * Turns code addresses into readable lines by asking the dynamic linker which module and symbol
 * each belongs to. CurrentStackTrace collects the addresses itself, LastThrowStackTrace takes
 * those from ThrowFrames(), and both pass them to Describe. A frame that cannot be named still
 * gets a line with its address.
 */
#include "platform/stack_trace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include <fmt/format.h>

#include "platform/throw_frames.h"

namespace Platform {
namespace {

std::string Demangled(const char* name) {
    int status = 0;
    // __cxa_demangle allocates with malloc, so the text is released with free. A name it cannot
    // demangle, such as that of a plain C function, comes back unchanged.
    std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(name);
}

// "  at function+0x1f (module)": offsets within the module, so a trace reads
// the same whatever address the module was loaded at.
std::string Describe(std::span<void* const> frames) {
    std::string text;
    for (void* address : frames) {
        Dl_info info{};
        const bool known = dladdr(address, &info) != 0;
        const char* module = known && info.dli_fname ? info.dli_fname : "?";
        if (const char* slash = std::strrchr(module, '/')) module = slash + 1;
        const auto at = reinterpret_cast<uintptr_t>(address);
        if (known && info.dli_sname) {
            text += fmt::format("  at {}+0x{:x} ({})\n", Demangled(info.dli_sname),
                                at - reinterpret_cast<uintptr_t>(info.dli_saddr), module);
        } else {
            // Without a symbol the offset counts from the module's base: 0x7f0000001234 in a
            // module at 0x7f0000000000 prints as 0x1234. An address in no known module is printed
            // whole.
            const uintptr_t base = known ? reinterpret_cast<uintptr_t>(info.dli_fbase) : 0;
            text += fmt::format("  at 0x{:x} ({})\n", at - base, module);
        }
    }
    return text;
}

} // namespace

std::string CurrentStackTrace(int skip) {
    void* frames[kMaxThrowFrames];
    const int count = backtrace(frames, kMaxThrowFrames);
    // With 10 frames and skip 2 the trace starts at index 3; a skip beyond the stack is cut to
    // count and gives an empty text.
    const int first = std::min(count, skip + 1); // and this function itself
    return Describe(std::span<void* const>(frames + first, frames + count));
}

std::string LastThrowStackTrace() { return Describe(ThrowFrames()); }

} // namespace Platform
