#pragma once

#include <array>
#include <string_view>

#include "core/base/EnumCases.h"

namespace lumetry {

// Raw values are the display titles.
enum class AppCategory { browsers, developer, ai, communication, media, system, other };

template <>
inline constexpr std::array<AppCategory, 7> allCases<AppCategory>{
    AppCategory::browsers, AppCategory::developer, AppCategory::ai,   AppCategory::communication,
    AppCategory::media,    AppCategory::system,    AppCategory::other};

template <>
struct RawValueType<AppCategory> {
    using type = std::string_view;
};

constexpr std::string_view rawValue(AppCategory c)
{
    switch (c) {
        case AppCategory::browsers: return "Browsers";
        case AppCategory::developer: return "Developer tools";
        case AppCategory::ai: return "AI";
        case AppCategory::communication: return "Communication";
        case AppCategory::media: return "Media";
        case AppCategory::system: return "System and macOS";
        case AppCategory::other: return "Other";
    }
    return "";
}

// The raw value names the category as written; the title is what the
// Linux build shows.
constexpr std::string_view title(AppCategory c) { return c == AppCategory::system ? "System" : rawValue(c); }

}  // namespace lumetry
