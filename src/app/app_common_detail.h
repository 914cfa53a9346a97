// What the files of AppCommon share among themselves; not for other callers.
#pragma once

#include <optional>
#include <vector>

#include <string>

#include "platform/frame_clock.h"

class PopupConfirm;

namespace App::detail {

// Shows the confirm popup with these texts (the title upper-cased); none when it cannot open.
PopupConfirm* ShowConfirm(const std::string& title, const std::string& contents, const std::string& left,
                          const std::string& right);

inline float RealNow() { return static_cast<float>(Platform::Time::realtimeSinceStartup()); }

// PREVIEW_AD_REWARD as integers, built on the first access (reset by ResetForTests).
inline std::optional<std::vector<int>>& AdShowRewards() {
    static std::optional<std::vector<int>> rewards;
    return rewards;
}

} // namespace App::detail
