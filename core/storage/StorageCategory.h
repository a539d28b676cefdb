/*
 * Gives scanned items five categories in a fixed order, each with a raw text value and a label for
 * display. The enum, allCases and the two switches each list the cases by hand, so a new category
 * has to be added in all four places.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/base/EnumCases.h"

namespace lumetry {

// What a folder or file of a scan holds; raw values are the case names.
enum class StorageCategory { appData, developer, yourFiles, system, other };

template <>
inline constexpr std::array<StorageCategory, 5> allCases<StorageCategory>{
    StorageCategory::appData, StorageCategory::developer, StorageCategory::yourFiles, StorageCategory::system,
    StorageCategory::other};

template <>
struct RawValueType<StorageCategory> {
    using type = std::string_view;
};

constexpr std::string_view rawValue(StorageCategory c)
{
    switch (c) {
        case StorageCategory::appData: return "appData";
        case StorageCategory::developer: return "developer";
        case StorageCategory::yourFiles: return "yourFiles";
        case StorageCategory::system: return "system";
        case StorageCategory::other: return "other";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return "";
}

constexpr std::string_view title(StorageCategory c)
{
    // No default here, so a compiler that checks enum switches can report a category left out.
    switch (c) {
        case StorageCategory::appData: return "App data";
        case StorageCategory::developer: return "Developer";
        case StorageCategory::yourFiles: return "Your files";
        case StorageCategory::system: return "System";
        case StorageCategory::other: return "Other";
    }
    return "";
}

}  // namespace lumetry
