#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/health/EnumCases.h"

namespace lumetry {

// Whether the whole disk may be scanned, or only the home folder.
namespace FullDiskAccess {

enum class State { granted, denied, unknown };

// Tries the three guarded mail, browser and message folders below `home`:
// one that lists is `granted`; `denied` when any refused and none listed.
State probe(const std::string& home);

// This process: `granted` when it runs as root or may read and search every
// folder (CAP_DAC_READ_SEARCH), else the answer of `probe`.
State state(const std::string& home);

// Stored as these exact words; found by argument lookup like the other enumerations.
constexpr std::string_view rawValue(FullDiskAccess::State s)
{
    switch (s) {
        case FullDiskAccess::State::granted: return "granted";
        case FullDiskAccess::State::denied: return "denied";
        case FullDiskAccess::State::unknown: return "unknown";
    }
    return "";
}

}  // namespace FullDiskAccess

template <>
inline constexpr std::array<FullDiskAccess::State, 3> allCases<FullDiskAccess::State>{
    FullDiskAccess::State::granted, FullDiskAccess::State::denied, FullDiskAccess::State::unknown};

template <>
struct RawValueType<FullDiskAccess::State> {
    using type = std::string_view;
};

}  // namespace lumetry
