#pragma once

#include <array>
#include <string_view>

#include "core/base/EnumCases.h"

namespace lumetry {

// What one arc of the rings stands for: a kept item, a folder's folded small
// items, or the items of a folder too narrow to draw on their own.
enum class SunburstKind { node, rest, other };

template <>
inline constexpr std::array<SunburstKind, 3> allCases<SunburstKind>{SunburstKind::node, SunburstKind::rest,
                                                                    SunburstKind::other};

template <>
struct RawValueType<SunburstKind> {
    using type = std::string_view;
};

constexpr std::string_view rawValue(SunburstKind k)
{
    switch (k) {
        case SunburstKind::node: return "node";
        case SunburstKind::rest: return "rest";
        case SunburstKind::other: return "other";
    }
    return "";
}

}  // namespace lumetry
