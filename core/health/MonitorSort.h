#pragma once

#include <array>
#include <string_view>

#include "core/base/EnumCases.h"

namespace lumetry {

// The measures the app list can be sorted by, in the order of the picker.
enum class MonitorSort { memory, cpu, disk, energy };

template <>
inline constexpr std::array<MonitorSort, 4> allCases<MonitorSort>{MonitorSort::memory, MonitorSort::cpu,
                                                                  MonitorSort::disk, MonitorSort::energy};

template <>
struct RawValueType<MonitorSort> {
    using type = std::string_view;
};

constexpr std::string_view rawValue(MonitorSort s)
{
    switch (s) {
        case MonitorSort::memory: return "Memory";
        case MonitorSort::cpu: return "CPU";
        case MonitorSort::disk: return "Disk";
        case MonitorSort::energy: return "Energy";
    }
    return "";
}

}  // namespace lumetry
