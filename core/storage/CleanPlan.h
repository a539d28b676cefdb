#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/storage/CleanBatch.h"
#include "core/storage/CleanGroupPlan.h"
#include "core/storage/CleanTotals.h"

namespace lumetry {

// The quick-clean catalogue after the planner looked at the disk: one entry
// per catalogue group, in catalogue order, found something or not.
struct CleanPlan {
    std::vector<CleanGroupPlan> groups;

    // Groups with items, biggest first (ties by title), items biggest first
    // (ties by name).
    std::vector<CleanGroupPlan> visibleGroups() const;
    std::set<std::string> allItemIDs() const;
    // What the ticked items give back, a file they share counted once.
    CleanTotals totals(const CleanTicks& ticked) const;
    // Deletions first, then moves to the Trash; groups in catalogue order.
    std::vector<CleanBatch> batches(const CleanTicks& ticked) const;
    // Forgets of each item the linked files that no choice of items frees,
    // their other names lying outside every item: most of a cache linked
    // into projects, which would only weigh the plan down.
    void keepReachableLinks();
    // The other items that hold a name of a file `item` lists, in plan order.
    std::vector<const CleanItem*> sharers(const CleanItem& item) const;

    bool operator==(const CleanPlan&) const = default;
};

}  // namespace lumetry
