/*
 * Frees the calling thread's SDL thread-local storage through SDL_TLSCleanup.
 */
#include <SDL.h>

#include "platform/thread_state.h"

namespace Platform {

void ReleaseThreadState() { SDL_TLSCleanup(); }

} // namespace Platform
