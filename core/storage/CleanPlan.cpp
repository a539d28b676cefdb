/*
 * Turns the planned groups into what is shown, what is counted and what is removed. The ticked set
 * is matched by item path throughout, and sizes that may share files go through FreedBytes.
 * Sorting happens on copies, so `groups` keeps its order for the batches and the sharers. Only
 * `keepReachableLinks` changes the plan itself.
 */
#include "core/storage/CleanPlan.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/storage/FreedBytes.h"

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
    // Groups compare by their joint figure, not by the sum of their rows, so a file shared inside
    // a group doesn't lift its place. The figure is computed anew for each comparison.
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
    FreedBytes deleting, all;
    for (const CleanGroupPlan& plan : groups) {
        for (const CleanItem& item : plan.items) {
            if (!ticked.contains(item.path)) continue;
            ++totals.items;
            if (plan.group.action == CleanAction::delete_) deleting.add(item);
            all.add(item);
        }
    }
    // The deletions run first; a file they share with what goes to the Trash
    // comes back once the Trash is emptied.
    totals.deleteBytes = deleting.bytes();
    // `all` also holds the deleted items, so this is what the moves to the Trash add on top of the
    // deletions.
    totals.trashBytes = all.bytesBeyond(deleting);
    return totals;
}

void CleanPlan::keepReachableLinks()
{
    // Every item must be added before any link is dropped: a file's other name may lie in a later
    // group, and judging it early would forget a link that can be freed.
    FreedBytes everything;
    for (const CleanGroupPlan& plan : groups)
        for (const CleanItem& item : plan.items) everything.add(item);
    for (CleanGroupPlan& plan : groups) {
        for (CleanItem& item : plan.items) {
            std::erase_if(item.linked, [&](const LinkedFile& file) { return !everything.holdsEveryName(file); });
        }
    }
}

std::vector<const CleanItem*> CleanPlan::sharers(const CleanItem& item) const
{
    // An inode number is unique only within its device, so the pair identifies the file.
    std::set<std::pair<std::uint64_t, std::uint64_t>> files;
    for (const LinkedFile& file : item.linked) files.insert({file.device, file.inode});
    // The pointers lead into `groups` and dangle once the plan is destroyed or its vectors
    // reallocate.
    std::vector<const CleanItem*> found;
    if (files.empty()) return found;
    for (const CleanGroupPlan& plan : groups) {
        for (const CleanItem& other : plan.items) {
            // Compared by path, not address, so `item` may be a copy, such as one from
            // `visibleGroups`.
            if (other.path == item.path) continue;
            const bool shares = std::any_of(other.linked.begin(), other.linked.end(), [&files](const LinkedFile& f) {
                return files.contains({f.device, f.inode});
            });
            if (shares) found.push_back(&other);
        }
    }
    return found;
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
        // An action without ticked items yields no batch, so the result holds at most two and is
        // empty when nothing matches.
        if (!batch.items.empty()) batches.push_back(std::move(batch));
    }
    return batches;
}

}  // namespace lumetry
