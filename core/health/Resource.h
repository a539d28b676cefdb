#pragma once

#include <array>
#include <string_view>

#include "core/base/EnumCases.h"

namespace lumetry {

// The five watched resources; this order is the order of every per-resource
// loop, table, verdict, history column, alert and setting.
enum class Resource { memory, cpu, diskSpace, diskActivity, heat };

template <>
inline constexpr std::array<Resource, 5> allCases<Resource>{Resource::memory, Resource::cpu, Resource::diskSpace,
                                                            Resource::diskActivity, Resource::heat};

template <>
struct RawValueType<Resource> {
    using type = std::string_view;
};

constexpr std::string_view rawValue(Resource r)
{
    switch (r) {
        case Resource::memory: return "memory";
        case Resource::cpu: return "cpu";
        case Resource::diskSpace: return "diskSpace";
        case Resource::diskActivity: return "diskActivity";
        case Resource::heat: return "heat";
    }
    return "";
}

constexpr std::string_view title(Resource r)
{
    switch (r) {
        case Resource::memory: return "Memory";
        case Resource::cpu: return "CPU";
        case Resource::diskSpace: return "Disk space";
        case Resource::diskActivity: return "Disk activity";
        case Resource::heat: return "Heat";
    }
    return "";
}

// The heat verdict names the apps using the most CPU, hence "CPU".
constexpr std::string_view noun(Resource r)
{
    switch (r) {
        case Resource::memory: return "memory";
        case Resource::cpu: return "CPU";
        case Resource::diskSpace: return "disk space";
        case Resource::diskActivity: return "disk";
        case Resource::heat: return "CPU";
    }
    return "";
}

}  // namespace lumetry
