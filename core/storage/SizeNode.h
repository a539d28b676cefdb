#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/base/Date.h"
#include "core/storage/ItemIdentity.h"
#include "core/storage/SizeNodeList.h"
#include "core/storage/StorageCategory.h"

namespace lumetry {

// One scanned folder or file with the allocated bytes of everything below it.
// Items under 1,000,000 bytes are folded into their folder's rest. A plain
// value: every operation returns a new tree and leaves its input untouched,
// sharing the subtrees it did not change.
struct SizeNode {
    std::string name;
    std::string path;  // absolute display path; the node's identity
    std::uint64_t bytes = 0;
    bool isDirectory = false;
    SizeNodeList children;  // bytes descending, then name ascending
    std::uint64_t restBytes = 0;
    std::int64_t restCount = 0;
    bool isLocked = false;
    std::optional<Date> lastUsed = std::nullopt;
    StorageCategory category = StorageCategory::other;
    std::optional<std::vector<std::string>> markers = std::nullopt;
    // Which item the scan measured; none in a saved scan that didn't keep it.
    std::optional<ItemIdentity> identity = std::nullopt;

    const std::string& id() const { return path; }

    // "Locked" for a locked folder, else the decimal size.
    std::string sizeLabel() const;

    // Whether `p` is this node's path or lies under it.
    bool matches(std::string_view p) const;

    // The node with exactly this path, following the first matching child
    // at each level; nullptr when there is none. `find` returns a copy.
    const SizeNode* node(std::string_view p) const;
    std::optional<SizeNode> find(std::string_view p) const;

    // From this node down to the node of `p`, both included; empty when `p`
    // names no kept node below this one.
    std::vector<SizeNode> chain(std::string_view p) const;

    // The largest kept files below this node (never folders or locked items),
    // bytes descending then path ascending; a negative limit counts as 0.
    std::vector<SizeNode> biggestFiles(int limit) const;

    // Without the nodes whose paths are in `paths` (anywhere below; never this
    // node itself), ancestors' bytes reduced, children not re-sorted. Looks
    // only into folders whose path leads to a listed one.
    SizeNode removing(const std::unordered_set<std::string>& paths) const;

    // With the node of `p` replaced by `replacement` as given; the ancestors
    // on the way are re-summed and their children re-sorted.
    SizeNode replacing(std::string_view p, const SizeNode& replacement) const;

    bool operator==(const SizeNode& other) const;
};

}  // namespace lumetry
