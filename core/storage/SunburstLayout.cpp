/*
 * Divides a circle among the items of a focus folder, then each folder's slice among its own
 * children, one ring further out per level. The recursion in place appends to one list shared by
 * all levels, and arcs starts it with the full 360 degrees and sorts the result. Within a folder,
 * locked items take a small equal sweep first and everything else shares what is left by size.
 * Sweeps below the minimum are gathered into a single arc at the folder's end.
 */
#include "core/storage/SunburstLayout.h"

#include <algorithm>

#include "core/base/Saturating.h"

namespace lumetry::SunburstLayout {
namespace {

struct Entry {
    const SizeNode* node;  // nullptr for the folder's folded rest
    std::uint64_t bytes;
    double sweep;
};

std::string restName(std::int64_t count)
{
    return count == 1 ? "1 small item" : std::to_string(count) + " small items";
}

void place(const SizeNode& folder, int ring, double start, double end, int maxRings, double minDegrees,
           std::vector<SunburstArc>& list)
{
    // Ends the recursion however deep the tree goes; a maxRings below 1 gives no arcs at all.
    if (ring > maxRings) return;

    std::vector<const SizeNode*> locked;
    std::vector<Entry> entries;
    for (const SizeNode& child : folder.children) {
        if (child.isLocked) {
            locked.push_back(&child);
        } else if (child.bytes > 0) {
            entries.push_back({&child, child.bytes, 0});
        }
    }
    std::stable_sort(locked.begin(), locked.end(), [](const SizeNode* a, const SizeNode* b) {
        if (a->name != b->name) return a->name < b->name;
        return a->path < b->path;
    });
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.bytes != b.bytes) return a.bytes > b.bytes;
        if (a.node->name != b.node->name) return a.node->name < b.node->name;
        return a.node->path < b.node->path;
    });
    // Added after the sort because the comparison above reads through node, which is null for this
    // entry.
    if (folder.restBytes > 0) entries.push_back({nullptr, folder.restBytes, 0});

    const double span = end - start;
    const double n = static_cast<double>(locked.size());
    // Locked items together take at most half the span. With three of them, a span of 360 gives
    // min(60, 2) = 2 degrees each, while a span of 6 gives min(1, 2) = 1 each and leaves 3 for the
    // rest.
    const double lockedSweep = locked.empty() ? 0.0 : std::min(span / (2.0 * n), lockedDegrees);

    if (entries.empty() && locked.empty()) return;
    if (!entries.empty()) {
        double total = 0;
        // Summed as doubles, so very large sizes can't wrap around as a 64-bit integer sum could.
        for (const Entry& e : entries) total += static_cast<double>(e.bytes);
        if (locked.empty() && !(total > 0)) return;
        const double available = span - lockedSweep * n;
        for (Entry& e : entries) e.sweep = available * (static_cast<double>(e.bytes) / total);
    }

    double cursor = start;
    const Entry* wideRest = nullptr;
    double narrowSweep = 0;
    std::uint64_t narrowBytes = 0;
    bool anyNarrow = false;
    for (const Entry& e : entries) {
        // A rest that is too narrow lands here as well and is counted in the "Other" arc instead
        // of getting its own. A narrow folder is not descended into, so nothing is drawn outside
        // it.
        if (e.sweep < minDegrees) {
            anyNarrow = true;
            narrowSweep += e.sweep;
            narrowBytes = saturatingAdd(narrowBytes, e.bytes);
        } else if (!e.node) {
            wideRest = &e;
        } else {
            const SizeNode& child = *e.node;
            const double arcEnd = cursor + e.sweep;
            list.push_back(
                {child.path, ring, cursor, arcEnd, SunburstKind::node, child.name, child.bytes, child.category, false});
            if (child.isDirectory && !child.isLocked) {
                // The child's own arc bounds become the span of its children, which keeps the
                // outer ring lined up with this one.
                place(child, ring + 1, cursor, arcEnd, maxRings, minDegrees, list);
            }
            cursor = arcEnd;
        }
    }
    // Locked arcs skip the minimum width test, so they are listed even when narrower than
    // minDegrees.
    for (const SizeNode* child : locked) {
        list.push_back({child->path, ring, cursor, cursor + lockedSweep, SunburstKind::node, child->name, child->bytes,
                        child->category, true});
        cursor += lockedSweep;
    }
    if (wideRest) {
        list.push_back({folder.path, ring, cursor, cursor + wideRest->sweep, SunburstKind::rest,
                        restName(folder.restCount), folder.restBytes, folder.category, false});
        cursor += wideRest->sweep;
    }
    if (anyNarrow) {
        list.push_back({folder.path, ring, cursor, cursor + narrowSweep, SunburstKind::other, "Other", narrowBytes,
                        folder.category, false});
    }
}

}  // namespace

std::vector<SunburstArc> arcs(const SizeNode& focus, int maxRings, double minDegrees)
{
    std::vector<SunburstArc> list;
    place(focus, 1, 0.0, 360.0, maxRings, minDegrees, list);
    std::stable_sort(list.begin(), list.end(), [](const SunburstArc& a, const SunburstArc& b) {
        if (a.ring != b.ring) return a.ring < b.ring;
        if (a.startDegrees != b.startDegrees) return a.startDegrees < b.startDegrees;
        // The id settles equal starts, which keeps the order the same from run to run.
        return a.id() < b.id();
    });
    return list;
}

}  // namespace lumetry::SunburstLayout
