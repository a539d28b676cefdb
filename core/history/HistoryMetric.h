/*
 * Defines the metrics history records and the compile-time tables around them: the full list for
 * loops, the text form and the owning resource. Other code loops over the list, uses an
 * enumerator's number as an array index, and looks up the resource to tell whether a snapshot has
 * the value. The enumeration, the list and both switches have to change together when a metric is
 * added.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/base/EnumCases.h"
#include "core/health/Resource.h"
#include "core/health/Snapshot.h"

namespace lumetry {

// The numbers history keeps of every snapshot. Raw values are the stored
// column names; this order is the order of every per-metric loop and column.
enum class HistoryMetric {
    memoryUsed,
    compressed,
    swapUsed,
    swapIn,
    swapOut,
    swapTraffic,
    pressure,
    cpuBusy,
    diskFree,
    diskRead,
    diskWrite,
    diskTraffic,
    thermal,
};

// Its size also sets the length of the rollup's per-metric arrays, which are indexed by the
// enumerator's number. An enumerator left out here would be skipped by the loops, and index 13
// would fall outside a 13-element array.
template <>
inline constexpr std::array<HistoryMetric, 13> allCases<HistoryMetric>{
    HistoryMetric::memoryUsed, HistoryMetric::compressed,  HistoryMetric::swapUsed,  HistoryMetric::swapIn,
    HistoryMetric::swapOut,    HistoryMetric::swapTraffic, HistoryMetric::pressure,  HistoryMetric::cpuBusy,
    HistoryMetric::diskFree,   HistoryMetric::diskRead,    HistoryMetric::diskWrite, HistoryMetric::diskTraffic,
    HistoryMetric::thermal};

template <>
struct RawValueType<HistoryMetric> {
    using type = std::string_view;
};

constexpr std::string_view rawValue(HistoryMetric m)
{
    // The text is written out by hand, so renaming an enumerator leaves the stored name unchanged.
    switch (m) {
        case HistoryMetric::memoryUsed: return "memoryUsed";
        case HistoryMetric::compressed: return "compressed";
        case HistoryMetric::swapUsed: return "swapUsed";
        case HistoryMetric::swapIn: return "swapIn";
        case HistoryMetric::swapOut: return "swapOut";
        case HistoryMetric::swapTraffic: return "swapTraffic";
        case HistoryMetric::pressure: return "pressure";
        case HistoryMetric::cpuBusy: return "cpuBusy";
        case HistoryMetric::diskFree: return "diskFree";
        case HistoryMetric::diskRead: return "diskRead";
        case HistoryMetric::diskWrite: return "diskWrite";
        case HistoryMetric::diskTraffic: return "diskTraffic";
        case HistoryMetric::thermal: return "thermal";
    }
    return "";
}

// The resource a metric belongs to; an unavailable resource gives no value.
constexpr Resource resource(HistoryMetric m)
{
    // Free space and disk traffic answer to separate resources, so either can be recorded while
    // the other is unavailable; swap and pressure stand or fall with memory.
    switch (m) {
        case HistoryMetric::memoryUsed:
        case HistoryMetric::compressed:
        case HistoryMetric::swapUsed:
        case HistoryMetric::swapIn:
        case HistoryMetric::swapOut:
        case HistoryMetric::swapTraffic:
        case HistoryMetric::pressure: return Resource::memory;
        case HistoryMetric::cpuBusy: return Resource::cpu;
        case HistoryMetric::diskFree: return Resource::diskSpace;
        case HistoryMetric::diskRead:
        case HistoryMetric::diskWrite:
        case HistoryMetric::diskTraffic: return Resource::diskActivity;
        case HistoryMetric::thermal: return Resource::heat;
    }
    return Resource::memory;
}

// The metric's value in a snapshot; none when its resource was unavailable.
std::optional<double> value(HistoryMetric m, const Snapshot& snapshot);

}  // namespace lumetry
