/*
 * Names the two ways an item can be removed and ties each to a fixed text through the shared enum
 * helpers. A new case has to be added to the enum, the case list and the switch together.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/base/EnumCases.h"

namespace lumetry {

// `delete` removes for good; `trash` moves to the Trash.
enum class CleanAction { delete_, trash };

template <>
inline constexpr std::array<CleanAction, 2> allCases<CleanAction>{CleanAction::delete_, CleanAction::trash};

template <>
struct RawValueType<CleanAction> {
    using type = std::string_view;
};

constexpr std::string_view rawValue(CleanAction a)
{
    switch (a) {
        case CleanAction::delete_: return "delete";
        case CleanAction::trash: return "trash";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

}  // namespace lumetry
