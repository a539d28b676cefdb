#pragma once

#include <array>

#include "core/base/EnumCases.h"

namespace lumetry {

// Which list of a minute's busiest apps a row belongs to; stored as the integer.
enum class AppRank : int { memory = 0, cpu = 1 };

template <>
inline constexpr std::array<AppRank, 2> allCases<AppRank>{AppRank::memory, AppRank::cpu};

template <>
struct RawValueType<AppRank> {
    using type = int;
};

constexpr int rawValue(AppRank r) { return static_cast<int>(r); }

}  // namespace lumetry
