// Enumerations that carry their member names, for table binding and log lines.
//
// An enumeration opts in with a MemberNames overload beside it (found by
// argument-dependent lookup) that returns the names of the values 0, 1, 2, ...
// in order:
//   enum class ID { NONE, MIN_VERSION_AOS };
//   inline constexpr std::array<std::string_view, 2> kIdNames{"NONE", "MIN_VERSION_AOS"};
//   constexpr std::span<const std::string_view> MemberNames(ID) { return kIdNames; }
#pragma once

#include <concepts>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace VornUtil {

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { MemberNames(e) } -> std::convertible_to<std::span<const std::string_view>>;
};

// The member's name; a value without a member (a number bound from a table)
// gives its decimal text.
template <NamedEnum E>
std::string EnumName(E value) {
    const auto names = MemberNames(E{});
    const auto index = static_cast<long long>(value);
    if (index >= 0 && index < static_cast<long long>(names.size())) {
        return std::string(names[static_cast<size_t>(index)]);
    }
    return std::to_string(index);
}

// The member whose name is exactly `name` (letter case matters).
template <NamedEnum E>
std::optional<E> EnumFromName(std::string_view name) {
    const auto names = MemberNames(E{});
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return static_cast<E>(i);
        }
    }
    return std::nullopt;
}

} // namespace VornUtil
