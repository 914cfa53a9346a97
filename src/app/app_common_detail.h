// What the files of AppCommon share among themselves; not for other callers.
#pragma once

#include <optional>
#include <vector>

#include "platform/frame_clock.h"

namespace App::detail {

inline float RealNow() { return static_cast<float>(Platform::Time::realtimeSinceStartup()); }

// PREVIEW_AD_REWARD as integers, built on the first access (reset by ResetForTests).
inline std::optional<std::vector<int>>& AdShowRewards() {
    static std::optional<std::vector<int>> rewards;
    return rewards;
}

} // namespace App::detail
