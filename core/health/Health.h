/*
 * Grades health on a three-step scale and gives each grade a number, a phrase for the user and a
 * way to combine two grades.
 */
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "core/base/EnumCases.h"

namespace lumetry {

// Ordered: ok < strain < problem; the worst of several is their maximum.
enum class Health : int { ok = 0, strain = 1, problem = 2 };

template <>
inline constexpr std::array<Health, 3> allCases<Health>{Health::ok, Health::strain, Health::problem};

template <>
struct RawValueType<Health> {
    using type = int;
};

constexpr int rawValue(Health h) { return static_cast<int>(h); }

constexpr std::string_view label(Health h)
{
    switch (h) {
        case Health::ok: return "Healthy";
        case Health::strain: return "Getting busy";
        case Health::problem: return "Slowing your computer";
    }
    return "";
}

// std::max compares the enumerators by their numbers, so worst(strain, ok) is strain; reordering
// them would change the result.
constexpr Health worst(Health a, Health b) { return std::max(a, b); }

}  // namespace lumetry
