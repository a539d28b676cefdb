#pragma once

#include <array>
#include <string_view>

#include "core/base/EnumCases.h"

namespace lumetry {

// Follow the system's light or dark look, or force one; raw values are the case names.
enum class AppearancePreference { system, light, dark };

template <>
inline constexpr std::array<AppearancePreference, 3> allCases<AppearancePreference>{
    AppearancePreference::system, AppearancePreference::light, AppearancePreference::dark};

template <>
struct RawValueType<AppearancePreference> {
    using type = std::string_view;
};

constexpr std::string_view rawValue(AppearancePreference p)
{
    switch (p) {
        case AppearancePreference::system: return "system";
        case AppearancePreference::light: return "light";
        case AppearancePreference::dark: return "dark";
    }
    return "";
}

// The picker's titles.
constexpr std::string_view title(AppearancePreference p)
{
    switch (p) {
        case AppearancePreference::system: return "System";
        case AppearancePreference::light: return "Light";
        case AppearancePreference::dark: return "Dark";
    }
    return "";
}

}  // namespace lumetry
