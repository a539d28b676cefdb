/*
 * Adds up what deleting a set of items frees, keeping plain bytes in one running sum and
 * hard-linked files in a map keyed by device and inode. Linked files are weighed only when a total
 * is asked for, so items can be added in any order.
 */
#include "core/storage/FreedBytes.h"

#include <algorithm>

#include "core/base/Saturating.h"

namespace lumetry {

void FreedBytes::add(std::uint64_t ownBytes, const std::vector<LinkedFile>& linked)
{
    own_ = saturatingAdd(own_, ownBytes);
    for (const LinkedFile& file : linked) {
        Names& names = linked_[{file.device, file.inode}];
        // Names add up across items, so each item must be added once: adding it again would count
        // its names twice and could make a file look fully held.
        names.inside += file.namesInside;
        // Items measured a moment apart may have seen a name come or go:
        // the most names seen must all go.
        names.links = std::max(names.links, file.links);
        names.bytes = std::max(names.bytes, file.bytes);
    }
}

std::uint64_t FreedBytes::bytes() const
{
    std::uint64_t total = own_;
    for (const auto& [key, names] : linked_) {
        // A file with 3 links, 2 named by one item and 1 by another, counts nothing after the
        // first and its bytes once after both.
        if (names.inside >= names.links) total = saturatingAdd(total, names.bytes);
    }
    return total;
}

std::uint64_t FreedBytes::bytesBeyond(const FreedBytes& part) const
{
    const std::uint64_t all = bytes(), some = part.bytes();
    // The difference is unsigned, so without this test a larger `part` would wrap round to a huge
    // figure.
    return all > some ? all - some : 0;
}

bool FreedBytes::holdsEveryName(const LinkedFile& file) const
{
    const auto found = linked_.find({file.device, file.inode});
    // A file that no added item names gives false.
    return found != linked_.end() && found->second.inside >= found->second.links;
}

}  // namespace lumetry
