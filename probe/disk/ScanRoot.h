#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "probe/disk/FullDiskAccess.h"

namespace lumetry {

// The folder a scan walks and the prefix removed from every stored path.
struct ScanRoot {
    std::string path;
    std::optional<std::string> stripPrefix;

    // Where a whole-disk scan starts. On the other platform the data volume's
    // mount point doubles as the strip prefix; here the whole disk is "/",
    // which must not be stripped or every path would lose its leading slash.
    struct WholeDisk {
        std::string_view path;
        std::optional<std::string_view> stripPrefix;
    };
    static constexpr WholeDisk macWholeDisk{"/System/Volumes/Data", "/System/Volumes/Data"};
    static constexpr WholeDisk linuxWholeDisk{"/", std::nullopt};

    static ScanRoot forAccess(FullDiskAccess::State state, const std::string& home,
                              WholeDisk wholeDisk = linuxWholeDisk);

    bool operator==(const ScanRoot&) const = default;
};

}  // namespace lumetry
