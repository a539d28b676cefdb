/*
 * Ties each history table to its SQL name at compile time, with a list for looping over the
 * tables.
 */
#pragma once

#include "core/base/EnumCases.h"

#include <array>
#include <string_view>

namespace lumetry {

// The seven tables of the history database; raw values are the SQL names.
enum class HistoryTable { samples, minutes, minuteApps, days, episodes, alerts, cleans };

// The list is kept by hand: an enumerator added above but not here still compiles, and loops over
// allCases skip it.
template <>
inline constexpr std::array<HistoryTable, 7> allCases<HistoryTable>{
    HistoryTable::samples,  HistoryTable::minutes, HistoryTable::minuteApps, HistoryTable::days,
    HistoryTable::episodes, HistoryTable::alerts,  HistoryTable::cleans};

template <>
struct RawValueType<HistoryTable> {
    using type = std::string_view;
};

constexpr std::string_view rawValue(HistoryTable t)
{
    switch (t) {
        case HistoryTable::samples: return "samples";
        case HistoryTable::minutes: return "minutes";
        case HistoryTable::minuteApps: return "minute_apps";
        case HistoryTable::days: return "days";
        case HistoryTable::episodes: return "episodes";
        case HistoryTable::alerts: return "alerts";
        case HistoryTable::cleans: return "cleans";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "";
}

}  // namespace lumetry
