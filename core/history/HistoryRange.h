#pragma once

#include <array>
#include <string_view>

#include "core/base/EnumCases.h"

namespace lumetry {

// The ranges the history screen offers. Raw values are not the case names.
enum class HistoryRange { hour, day, week, month };

template <>
inline constexpr std::array<HistoryRange, 4> allCases<HistoryRange>{HistoryRange::hour, HistoryRange::day,
                                                                    HistoryRange::week, HistoryRange::month};

template <>
struct RawValueType<HistoryRange> {
    using type = std::string_view;
};

constexpr std::string_view rawValue(HistoryRange r)
{
    switch (r) {
        case HistoryRange::hour: return "1h";
        case HistoryRange::day: return "24h";
        case HistoryRange::week: return "7d";
        case HistoryRange::month: return "30d";
    }
    return "";
}

// Seconds the range shows.
constexpr double span(HistoryRange r)
{
    switch (r) {
        case HistoryRange::hour: return 3'600;
        case HistoryRange::day: return 86'400;
        case HistoryRange::week: return 604'800;
        case HistoryRange::month: return 2'592'000;
    }
    return 0;
}

// Seconds of one strip cell or chart bucket.
constexpr double bucket(HistoryRange r)
{
    switch (r) {
        case HistoryRange::hour: return 15;
        case HistoryRange::day: return 300;
        case HistoryRange::week: return 1'800;
        case HistoryRange::month: return 7'200;
    }
    return 1;
}

// Number of cells or buckets: span / bucket.
constexpr int cellCount(HistoryRange r) { return static_cast<int>(span(r) / bucket(r)); }

// Week and month read minute rows; hour and day read samples.
constexpr bool usesMinutes(HistoryRange r) { return r == HistoryRange::week || r == HistoryRange::month; }

}  // namespace lumetry
