#include "core/storage/RemovalSelection.h"

#include <algorithm>

#include "core/base/PathParts.h"
#include "core/base/Saturating.h"
#include "core/storage/ProjectAdvisor.h"

namespace lumetry {
namespace {

bool inside(std::string_view path, std::string_view folder) { return PathParts::below(path, folder).has_value(); }

// What the tree holds inside `node`, whose own path is spelled `spelled`.
std::optional<RemovalRefusal> insideRefusal(const SizeNode& node, const std::string& spelled,
                                            const RemovalRules::Judge& judge)
{
    if (!node.isDirectory) return std::nullopt;
    // Compared by components, so no spelling of an extra slips past.
    if (std::optional<std::string> held = judge.protectedInside(spelled)) {
        return RemovalRefusal{RemovalRules::keptSafeInside(*held)};
    }
    std::vector<const SizeNode*> stack;
    for (const SizeNode& child : node.children) stack.push_back(&child);
    // Named by where it lies inside the item.
    const auto within = [&node](const SizeNode& n) { return PathParts::below(n.path, node.path).value_or(n.name); };
    while (!stack.empty()) {
        const SizeNode* next = stack.back();
        stack.pop_back();
        // A folder this account can't open: the move can't tell what is
        // mounted in it, so it refuses; refused here, before the user confirms.
        if (next->isLocked) return RemovalRefusal{RemovalRules::unseenInside(within(*next))};
        if (!next->isDirectory) continue;
        if (judge.verdict(PathParts::rerooted(next->path, node.path, spelled))) {
            return RemovalRefusal{RemovalRules::keptSafeInside(within(*next))};
        }
        for (const SizeNode& child : next->children) stack.push_back(&child);
    }
    return std::nullopt;
}

void sortItems(std::vector<SizeNode>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const SizeNode& a, const SizeNode& b) {
        if (a.bytes != b.bytes) return a.bytes > b.bytes;
        return a.path < b.path;
    });
}

}  // namespace

std::uint64_t RemovalSelection::totalBytes() const
{
    std::uint64_t total = 0;
    for (const SizeNode& item : items) total = saturatingAdd(total, item.bytes);
    return total;
}

bool RemovalSelection::contains(std::string_view path) const
{
    return std::any_of(items.begin(), items.end(), [path](const SizeNode& i) { return i.path == path; });
}

std::optional<SizeNode> RemovalSelection::covering(std::string_view path) const
{
    for (const SizeNode& item : items) {
        if (inside(path, item.path)) return item;
    }
    return std::nullopt;
}

std::optional<RemovalRefusal> RemovalSelection::refusal(const SizeNode& node, std::string_view home,
                                                        const std::vector<std::string>& extras, PathProfile profile)
{
    return refusal(node, RemovalRules::Judge(home, extras, profile));
}

std::optional<RemovalRefusal> RemovalSelection::refusal(const SizeNode& node, const RemovalRules::Judge& judge,
                                                        const Spelling& spelling)
{
    if (node.isLocked) return RemovalRefusal{std::string(lockedReason)};
    const std::optional<std::string> spelled = spelling ? spelling(node.path) : node.path;
    if (!spelled) return RemovalRefusal{std::string(RemovalRules::notFoundReason)};
    if (auto refused = judge.verdict(*spelled)) return refused;
    return insideRefusal(node, *spelled, judge);
}

std::optional<RemovalRefusal> RemovalSelection::add(const SizeNode& node, std::string_view home,
                                                    const std::vector<std::string>& extras, PathProfile profile)
{
    return add(node, RemovalRules::Judge(home, extras, profile));
}

std::optional<RemovalRefusal> RemovalSelection::add(const SizeNode& node, const RemovalRules::Judge& judge,
                                                    const Spelling& spelling)
{
    if (auto refused = refusal(node, judge, spelling)) return refused;
    for (const SizeNode& item : items) {
        if (item.path == node.path || inside(node.path, item.path)) return std::nullopt;
    }
    std::erase_if(items, [&node](const SizeNode& item) { return inside(item.path, node.path); });
    items.push_back(node);
    sortItems(items);
    return std::nullopt;
}

void RemovalSelection::remove(std::string_view path)
{
    std::erase_if(items, [path](const SizeNode& item) { return item.path == path; });
}

std::optional<RemovalRefusal> RemovalSelection::toggle(const SizeNode& node, std::string_view home,
                                                       const std::vector<std::string>& extras, PathProfile profile)
{
    return toggle(node, RemovalRules::Judge(home, extras, profile));
}

std::optional<RemovalRefusal> RemovalSelection::toggle(const SizeNode& node, const RemovalRules::Judge& judge,
                                                       const Spelling& spelling)
{
    if (contains(node.path)) {
        remove(node.path);
        return std::nullopt;
    }
    return add(node, judge, spelling);
}

void RemovalSelection::reconcile(const SizeNode& root, std::string_view home, const std::vector<std::string>& extras,
                                 PathProfile profile)
{
    reconcile(root, RemovalRules::Judge(home, extras, profile));
}

void RemovalSelection::reconcile(const SizeNode& root, const RemovalRules::Judge& judge, const Spelling& spelling)
{
    std::vector<SizeNode> kept;
    for (const SizeNode& item : items) {
        const SizeNode* fresh = root.node(item.path);
        if (!fresh || refusal(*fresh, judge, spelling)) continue;
        kept.push_back(*fresh);
    }
    sortItems(kept);
    items = std::move(kept);
}

std::vector<std::string> RemovalSelection::cautions(const SizeNode& node, std::string_view home,
                                                    const RemovalRules::AppNameLookup& appName, PathProfile profile)
{
    std::vector<std::string> lines;
    if (std::optional<std::string> projectLabel = ProjectAdvisor::label(node)) {
        lines.push_back("Deleting this " + *projectLabel +
                        " deletes its code too, not only the parts that can be rebuilt.");
    }
    if (std::optional<std::string> own = RemovalRules::caution(node.path, home, appName, profile)) {
        lines.push_back(*own);
    }
    bool metPrivateFolder = false;
    if (node.isDirectory) {
        std::vector<const SizeNode*> stack;
        for (const SizeNode& child : node.children) stack.push_back(&child);
        while (!stack.empty()) {
            const SizeNode* next = stack.back();
            stack.pop_back();
            if (lines.size() >= 3) break;
            if (next->isLocked) {
                metPrivateFolder = true;
                continue;
            }
            if (!next->isDirectory) continue;
            std::optional<std::string> line = RemovalRules::caution(next->path, home, appName, profile);
            if (line && std::find(lines.begin(), lines.end(), *line) == lines.end()) {
                lines.push_back(*line);
            } else {
                for (const SizeNode& child : next->children) stack.push_back(&child);
            }
        }
    }
    if (metPrivateFolder) lines.emplace_back(privateInsideCaution);
    return lines;
}

}  // namespace lumetry
