#pragma once

#include <cstdint>
#include <string>

#include "core/storage/StorageCategory.h"
#include "core/storage/SunburstKind.h"

namespace lumetry {

// One arc of the space map's rings; degrees run from 0 to 360 around the centre.
struct SunburstArc {
    std::string path;  // the item's path, or for rest/other the folder whose items it gathers
    int ring = 1;      // 1 for the items of the focus folder
    double startDegrees = 0;
    double endDegrees = 0;
    SunburstKind kind = SunburstKind::node;
    std::string name;
    std::uint64_t bytes = 0;
    StorageCategory category = StorageCategory::other;
    bool isLocked = false;

    double sweepDegrees() const { return endDegrees - startDegrees; }
    // "ring:kind:path", unique within one layout.
    std::string id() const { return std::to_string(ring) + ":" + std::string(rawValue(kind)) + ":" + path; }

    bool operator==(const SunburstArc&) const = default;
};

}  // namespace lumetry
