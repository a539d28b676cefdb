#pragma once

#include <cstdint>
#include <vector>

#include "core/base/Saturating.h"

#include "core/storage/ProjectSummary.h"
#include "core/storage/RebuildItem.h"

namespace lumetry {

// Where space can be won back without losing work, for one folder of a tree.
struct RebuildPlan {
    std::vector<ProjectSummary> projects;
    std::vector<RebuildItem> items;   // rebuildable folders
    std::vector<RebuildItem> models;  // AI model files

    // Rebuildable folders only; model files are not counted.
    std::uint64_t totalBytes() const
    {
        std::uint64_t total = 0;
        for (const RebuildItem& item : items) total = saturatingAdd(total, item.bytes);
        return total;
    }
    bool isEmpty() const { return items.empty() && models.empty(); }

    bool operator==(const RebuildPlan&) const = default;
};

}  // namespace lumetry
