#pragma once

#include <string>
#include <vector>

#include "core/storage/CleanAction.h"
#include "core/storage/CleanSource.h"

namespace lumetry {

// One group of the quick clean, identified by `id`.
struct CleanGroup {
    std::string id;
    std::string title;
    std::string explanation;
    CleanAction action = CleanAction::delete_;
    std::vector<CleanSource> sources;  // searched in this order

    bool operator==(const CleanGroup&) const = default;
};

}  // namespace lumetry
