/*
 * Gives the four heat levels their order, number and display text, usable at compile time; the
 * number is the enumerator's own value, so a higher one means hotter.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/base/EnumCases.h"

namespace lumetry {

// Ordered by raw value.
enum class ThermalLevel : int { nominal = 0, fair = 1, serious = 2, critical = 3 };

template <>
inline constexpr std::array<ThermalLevel, 4> allCases<ThermalLevel>{ThermalLevel::nominal, ThermalLevel::fair,
                                                                    ThermalLevel::serious, ThermalLevel::critical};

template <>
struct RawValueType<ThermalLevel> {
    using type = int;
};

constexpr int rawValue(ThermalLevel t) { return static_cast<int>(t); }

constexpr std::string_view label(ThermalLevel t)
{
    switch (t) {
        case ThermalLevel::nominal: return "Normal";
        case ThermalLevel::fair: return "Warm";
        case ThermalLevel::serious: return "Hot";
        case ThermalLevel::critical: return "Very hot";
    }
    // Reached only by a value outside the four, such as one cast from 7.
    return "";
}

}  // namespace lumetry
