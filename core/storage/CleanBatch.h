#pragma once

#include <vector>

#include "core/storage/CleanAction.h"
#include "core/storage/CleanItem.h"

namespace lumetry {

// One run of the clean: every item goes the same way.
struct CleanBatch {
    CleanAction action = CleanAction::delete_;
    std::vector<CleanItem> items;

    bool operator==(const CleanBatch&) const = default;
};

}  // namespace lumetry
