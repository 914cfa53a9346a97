// What a reward pays. The game class nests it as Wordlace::RewardType.
#pragma once

#include <array>
#include <span>
#include <string_view>

enum class RewardType { NONE = 0, Coin = 1, Hint = 2 };

inline constexpr std::array<std::string_view, 3> kRewardTypeNames{"NONE", "Coin", "Hint"};
constexpr std::span<const std::string_view> MemberNames(RewardType) { return kRewardTypeNames; }
