/*
 * Starts a scan at the whole disk, with its strip prefix if any, when access is granted, and
 * otherwise at `home`, stripping nothing.
 */
#include "probe/disk/ScanRoot.h"

namespace lumetry {

ScanRoot ScanRoot::forAccess(FullDiskAccess::State state, const std::string& home, WholeDisk wholeDisk)
{
    if (state != FullDiskAccess::State::granted) return ScanRoot{.path = home, .stripPrefix = std::nullopt};
    ScanRoot root{.path = std::string(wholeDisk.path), .stripPrefix = std::nullopt};
    if (wholeDisk.stripPrefix) root.stripPrefix = std::string(*wholeDisk.stripPrefix);
    return root;
}

}  // namespace lumetry
