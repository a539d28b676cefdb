#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/base/EnumCases.h"

namespace lumetry {

// Whether the whole disk may be scanned, or only the home folder.
namespace FullDiskAccess {

enum class State { granted, denied, unknown };

// Linux has no grant to ask for: the whole disk is readable by root or with
// CAP_DAC_READ_SEARCH, whatever any folder in the home holds. `granted` then,
// else `denied`. Reads this process's credentials; `home` is not looked at.
State state(const std::string& home);

// The decision for an effective user id and the text of /proc/PID/status.
bool mayReadEverything(unsigned effectiveUid, std::string_view status);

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
