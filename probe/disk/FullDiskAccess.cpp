/*
 * Grants a full scan to root, or to a process whose CapEff line in /proc/self/status holds the
 * read capability. A status that can't be read is treated as empty, so only root is granted then.
 */
#include "probe/disk/FullDiskAccess.h"

#include <unistd.h>

#include <charconv>
#include <cstdint>

#include "probe/FileSource.h"
#include "probe/linux/ProcText.h"

namespace lumetry::FullDiskAccess {

bool mayReadEverything(unsigned effectiveUid, std::string_view status)
{
    if (effectiveUid == 0) return true;
    constexpr int capDacReadSearch = 2;
    std::size_t pos = 0;
    while (pos < status.size()) {
        const std::string_view line = ProcText::nextLine(status, pos);
        if (!line.starts_with("CapEff:")) continue;
        const std::string_view mask = ProcText::word(line, 1);
        std::uint64_t caps = 0;
        const auto [end, error] = std::from_chars(mask.data(), mask.data() + mask.size(), caps, 16);
        // Mask 4 shifted right by 2 leaves 1, so yes; mask 3 leaves 0. An empty or only partly
        // parsed word answers false.
        return error == std::errc{} && end == mask.data() + mask.size() && ((caps >> capDacReadSearch) & 1) != 0;
    }
    return false;
}

State state(const std::string& /*home*/)
{
    std::string status;
    if (!FileSource().read("/proc/self/status", status)) status.clear();
    return mayReadEverything(::geteuid(), status) ? State::granted : State::denied;
}

}  // namespace lumetry::FullDiskAccess
