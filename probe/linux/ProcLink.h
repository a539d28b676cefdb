#pragma once

#include <string_view>

namespace lumetry::ProcLink {

// A link target under /proc (exe, fd/N, map_files) names a file that is gone
// with " (deleted)" after its path; this is the path alone.
constexpr std::string_view withoutDeleted(std::string_view target)
{
    constexpr std::string_view deleted = " (deleted)";
    if (target.ends_with(deleted)) target.remove_suffix(deleted.size());
    return target;
}

}  // namespace lumetry::ProcLink
