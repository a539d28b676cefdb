#include "core/storage/CleanPlan.h"

#include <algorithm>

#include "core/base/Saturating.h"

namespace lumetry {

std::vector<CleanGroupPlan> CleanPlan::visibleGroups() const
{
    std::vector<CleanGroupPlan> shown;
    for (const CleanGroupPlan& plan : groups) {
        if (!plan.items.empty()) shown.push_back(plan);
    }
    for (CleanGroupPlan& plan : shown) {
        std::stable_sort(plan.items.begin(), plan.items.end(), [](const CleanItem& a, const CleanItem& b) {
            if (a.bytes != b.bytes) return a.bytes > b.bytes;
            return a.name < b.name;
        });
    }
    std::stable_sort(shown.begin(), shown.end(), [](const CleanGroupPlan& a, const CleanGroupPlan& b) {
        const auto ab = a.bytes(), bb = b.bytes();
        if (ab != bb) return ab > bb;
        return a.group.title < b.group.title;
    });
    return shown;
}

std::set<std::string> CleanPlan::allItemIDs() const
{
    std::set<std::string> ids;
    for (const CleanGroupPlan& plan : groups) {
        for (const CleanItem& item : plan.items) ids.insert(item.path);
    }
    return ids;
}

CleanTotals CleanPlan::totals(const CleanTicks& ticked) const
{
    CleanTotals totals;
    for (const CleanGroupPlan& plan : groups) {
        for (const CleanItem& item : plan.items) {
            if (!ticked.contains(item.path)) continue;
            ++totals.items;
            std::uint64_t& sum = plan.group.action == CleanAction::delete_ ? totals.deleteBytes : totals.trashBytes;
            sum = saturatingAdd(sum, item.bytes);
        }
    }
    return totals;
}

std::vector<CleanBatch> CleanPlan::batches(const CleanTicks& ticked) const
{
    std::vector<CleanBatch> batches;
    for (CleanAction action : {CleanAction::delete_, CleanAction::trash}) {
        CleanBatch batch{action, {}};
        for (const CleanGroupPlan& plan : groups) {
            if (plan.group.action != action) continue;
            for (const CleanItem& item : plan.items) {
                if (ticked.contains(item.path)) batch.items.push_back(item);
            }
        }
        if (!batch.items.empty()) batches.push_back(std::move(batch));
    }
    return batches;
}

}  // namespace lumetry
