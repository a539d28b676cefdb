#pragma once

#include <string>

#include "core/base/Date.h"
#include "core/storage/SizeNode.h"
#include "probe/disk/FullDiskAccess.h"

namespace lumetry {

// The last scan as kept between launches, with when, where and under which
// access it was made.
struct CachedScan {
    static constexpr int currentVersion = 2;

    int version = currentVersion;
    SizeNode tree;
    Date scannedAt;
    std::string root;
    FullDiskAccess::State access = FullDiskAccess::State::unknown;

    bool operator==(const CachedScan&) const = default;
};

}  // namespace lumetry
