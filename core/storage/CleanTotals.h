#pragma once

#include <cstdint>

#include "core/base/Saturating.h"

namespace lumetry {

// What the ticked items add up to.
struct CleanTotals {
    std::uint64_t deleteBytes = 0;
    std::uint64_t trashBytes = 0;
    int items = 0;

    std::uint64_t bytes() const { return saturatingAdd(deleteBytes, trashBytes); }
    bool operator==(const CleanTotals&) const = default;
};

}  // namespace lumetry
