#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/storage/CleanGroup.h"
#include "core/storage/CleanItem.h"
#include "core/storage/CleanSkip.h"
#include "core/storage/CleanTickState.h"

namespace lumetry {

// A ticked set holds item paths; a path of no item counts for nothing.
using CleanTicks = std::set<std::string>;

// One catalogue group after planning: what it would remove and what it skipped.
struct CleanGroupPlan {
    CleanGroup group;
    std::vector<CleanItem> items;
    std::vector<CleanSkip> skipped;

    const std::string& id() const { return group.id; }
    // What removing all its items, or the ticked ones, gives back.
    std::uint64_t bytes() const;
    std::uint64_t tickedBytes(const CleanTicks& ticked) const;
    // What its figure holds beyond its rows' own sizes: the files its items,
    // or with `ticked` its ticked items, share among themselves.
    std::uint64_t sharedBytes() const;
    std::uint64_t sharedBytes(const CleanTicks& ticked) const;
    CleanTickState tickState(const CleanTicks& ticked) const;
    // "3 items, 2 skipped because they are open", and ", 1 left alone for
    // safety" for entries the removal would refuse.
    std::string detail() const;

    bool operator==(const CleanGroupPlan&) const = default;
};

}  // namespace lumetry
