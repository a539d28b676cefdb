/*
 * Looks up, lists and rebuilds parts of a scanned size tree without changing the tree it is given.
 * Lookups walk down by path, taking at each level the first child that matches. The two edits,
 * `removing` and `replacing`, build new nodes only along the way to a change, take over pointers
 * to the other children, and adjust the bytes of each rebuilt ancestor by the difference.
 * Comparison goes through the child list's own operator, which calls back here for nodes that
 * aren't shared.
 */
#include "core/storage/SizeNode.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/base/PathParts.h"
#include "core/base/Saturating.h"

namespace lumetry {
namespace {

// Stops at zero where plain unsigned subtraction would wrap: 5 less 8 gives 0, not a number near
// the top of the range.
std::uint64_t subtractFloored(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

// The node's own fields with children replaced: copies only the child
// pointers, never the subtrees.
SizeNode withChildren(const SizeNode& node, SizeNodeList children)
{
    // Each field is named by hand, so one added to SizeNode must be added here too, or edited
    // trees would carry its default. The bytes are still those of the old node; the callers
    // correct them afterwards.
    SizeNode copy{.name = node.name,
                  .path = node.path,
                  .bytes = node.bytes,
                  .isDirectory = node.isDirectory,
                  .children = std::move(children),
                  .restBytes = node.restBytes,
                  .restCount = node.restCount,
                  .isLocked = node.isLocked,
                  .lastUsed = node.lastUsed,
                  .category = node.category,
                  .markers = node.markers,
                  .identity = node.identity};
    return copy;
}

// A changed copy of `node` without the listed paths, or nothing when no
// path below it was listed (so the caller keeps sharing the original).
// Only folders whose path leads to a listed path are looked into: a child's
// path always begins with its parent's path, so nothing else can hold one.
std::optional<SizeNode> without(const SizeNode& node, const std::unordered_set<std::string>& paths,
                                const std::unordered_set<std::string_view>& ancestors)
{
    // Stays unset until the first change, so an untouched folder costs no new list and can be told
    // from one that lost all its children.
    std::optional<SizeNodeList> kept;
    std::uint64_t removed = 0;
    const auto startCopy = [&](std::size_t upTo) {
        kept.emplace();
        kept->reserve(node.children.size());
        for (std::size_t j = 0; j < upTo; ++j) kept->push_back(node.children.pointer(j));
    };
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        const SizeNode& child = node.children[i];
        if (paths.contains(child.path)) {
            if (!kept) startCopy(i);
            // A listed child takes its whole size with it and isn't searched, so a listed path
            // inside a listed folder isn't counted twice.
            removed = saturatingAdd(removed, child.bytes);
            continue;
        }
        std::optional<SizeNode> changed =
            child.children.empty() || !ancestors.contains(child.path) ? std::nullopt : without(child, paths, ancestors);
        if (changed) {
            if (!kept) startCopy(i);
            // Only what vanished below the child counts: a child going from 6 to 4 bytes takes 2
            // off this folder as well.
            removed = saturatingAdd(removed, subtractFloored(child.bytes, changed->bytes));
            kept->push_back(std::move(*changed));
        } else if (kept) {
            kept->push_back(node.children.pointer(i));
        }
    }
    if (!kept) return std::nullopt;
    SizeNode result = withChildren(node, std::move(*kept));
    result.bytes = subtractFloored(node.bytes, removed);
    return result;
}

}  // namespace

std::string SizeNode::sizeLabel() const { return isLocked ? "Locked" : Format::disk(bytes); }

bool SizeNode::matches(std::string_view p) const { return p == path || PathParts::below(p, path).has_value(); }

// The result points into this tree, so it must not outlive the nodes it came from.
const SizeNode* SizeNode::node(std::string_view p) const
{
    const SizeNode* current = this;
    while (current->path != p) {
        const auto next = std::find_if(current->children.begin(), current->children.end(),
                                       [p](const SizeNode& child) { return child.matches(p); });
        if (next == current->children.end()) return nullptr;
        current = &*next;
    }
    return current;
}

std::optional<SizeNode> SizeNode::find(std::string_view p) const
{
    const SizeNode* found = node(p);
    return found ? std::optional<SizeNode>(*found) : std::nullopt;
}

std::vector<SizeNode> SizeNode::chain(std::string_view p) const
{
    if (!matches(p)) return {};
    std::vector<SizeNode> nodes;
    const SizeNode* current = this;
    while (true) {
        nodes.push_back(*current);
        if (current->path == p) return nodes;
        const auto next = std::find_if(current->children.begin(), current->children.end(),
                                       [p](const SizeNode& child) { return child.matches(p); });
        // The path lies under this node but leads to nothing kept, so the nodes gathered so far
        // are dropped rather than returned as a partial way.
        if (next == current->children.end()) return {};
        current = &*next;
    }
}

std::vector<SizeNode> SizeNode::biggestFiles(int limit) const
{
    if (limit <= 0) return {};
    std::vector<const SizeNode*> files;
    // Depth first, a folder's files before its next sibling's.
    std::vector<std::pair<const SizeNode*, std::size_t>> stack{{this, 0}};
    while (!stack.empty()) {
        // These refer into the stack, so nothing may use them after the `emplace_back` below,
        // which can move its storage; the index is advanced before that.
        auto& [folder, next] = stack.back();
        if (next == folder->children.size()) {
            stack.pop_back();
            continue;
        }
        const SizeNode& child = folder->children[next++];
        // Folders are tested first, so a locked folder is still walked and only locked files are
        // skipped.
        if (child.isDirectory) {
            stack.emplace_back(&child, 0);
        } else if (!child.isLocked) {
            files.push_back(&child);
        }
    }
    std::stable_sort(files.begin(), files.end(), [](const SizeNode* a, const SizeNode* b) {
        if (a->bytes != b->bytes) return a->bytes > b->bytes;
        return a->path < b->path;
    });
    const std::size_t n = std::min(files.size(), static_cast<std::size_t>(limit));
    std::vector<SizeNode> result;
    result.reserve(n);
    for (std::size_t i = 0; i < n; ++i) result.push_back(*files[i]);
    return result;
}

SizeNode SizeNode::removing(const std::unordered_set<std::string>& paths) const
{
    if (paths.empty()) return *this;
    // Views into the strings of `paths`, which outlives this set. The path "/a/b" adds "", "/",
    // "/a" and "/a/", but not itself.
    std::unordered_set<std::string_view> ancestors;
    for (const std::string& p : paths) {
        for (std::size_t slash = p.find('/'); slash != std::string::npos; slash = p.find('/', slash + 1)) {
            ancestors.insert(std::string_view(p).substr(0, slash));
            ancestors.insert(std::string_view(p).substr(0, slash + 1));  // a parent path ending in "/"
        }
    }
    std::optional<SizeNode> changed = without(*this, paths, ancestors);
    return changed ? std::move(*changed) : *this;
}

SizeNode SizeNode::replacing(std::string_view p, const SizeNode& replacement) const
{
    if (path == p) return replacement;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const SizeNode& old = children[i];
        if (!old.matches(p)) continue;
        SizeNode fresh = old.replacing(p, replacement);
        const std::uint64_t freshBytes = fresh.bytes;
        SizeNodeList list = children;
        // The list is a copy of the pointers, so this changes the new list's slot only; this node
        // keeps its old child.
        list.replace(i, std::make_shared<const SizeNode>(std::move(fresh)));
        list.sortBySize();
        SizeNode result = withChildren(*this, std::move(list));
        // A hand-edited file may hold a child larger than its parent; floor
        // and saturate rather than wrap.
        result.bytes = saturatingAdd(subtractFloored(bytes, old.bytes), freshBytes);
        return result;
    }
    return *this;
}

bool SizeNode::operator==(const SizeNode& other) const
{
    return name == other.name && path == other.path && bytes == other.bytes && isDirectory == other.isDirectory &&
           children == other.children && restBytes == other.restBytes && restCount == other.restCount &&
           isLocked == other.isLocked && lastUsed == other.lastUsed && category == other.category &&
           markers == other.markers && identity == other.identity;
}

}  // namespace lumetry
