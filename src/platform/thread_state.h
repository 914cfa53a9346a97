// What the media library keeps per thread (its last error text), for the
// threads we start ourselves.
#pragma once

namespace Platform {

// Frees the calling thread's media-library state. The library frees it only
// for threads it started, so each of our threads that may decode a picture
// calls this as it ends.
void ReleaseThreadState();

} // namespace Platform
