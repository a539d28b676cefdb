#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/PathProfile.h"
#include "core/storage/RemovalRefusal.h"
#include "core/storage/RemovalRules.h"
#include "core/storage/SizeNode.h"

namespace lumetry {

// The delete list: what the user picked on the space map to move to the
// Trash. Nothing refused ever enters it, no item lies inside another, and it
// follows each new scan. Never touches the disk.
struct RemovalSelection {
    static constexpr std::string_view privateInsideCaution =
        "Some folders inside are private, so Lumetry can't show you what's in them.";
    static constexpr std::string_view lockedReason =
        "This account can't read it. Run Lumetry as root, or from an account that can read it, to see and delete it";

    // Bytes descending, then path ascending.
    std::vector<SizeNode> items;

    std::size_t count() const { return items.size(); }
    bool isEmpty() const { return items.empty(); }
    std::uint64_t totalBytes() const;

    bool contains(std::string_view path) const;
    // The listed folder that holds `path` (not one equal to it), if any.
    std::optional<SizeNode> covering(std::string_view path) const;

    std::optional<RemovalRefusal> add(const SizeNode& node, std::string_view home,
                                      const std::vector<std::string>& extras, PathProfile profile = currentPathProfile);
    void remove(std::string_view path);
    std::optional<RemovalRefusal> toggle(const SizeNode& node, std::string_view home,
                                         const std::vector<std::string>& extras,
                                         PathProfile profile = currentPathProfile);
    void clear() { items.clear(); }

    // Keeps only what still exists in the new tree and may still go, with
    // its fresh size; dropped items get no message.
    void reconcile(const SizeNode& root, std::string_view home, const std::vector<std::string>& extras,
                   PathProfile profile = currentPathProfile);

    static std::optional<RemovalRefusal> refusal(const SizeNode& node, std::string_view home,
                                                 const std::vector<std::string>& extras,
                                                 PathProfile profile = currentPathProfile);

    // A path by the spelling the judge's places are in; none when it can't
    // be told, which refuses the item. Empty: paths are judged as they are.
    using Spelling = std::function<std::optional<std::string>(std::string_view)>;

    // The same, judged by the rules as the caller set them up: the judge
    // the removal itself asks, so the list refuses what the move would. A
    // node is judged by its spelling, and what the tree holds inside it by
    // that spelling and the names below it.
    std::optional<RemovalRefusal> add(const SizeNode& node, const RemovalRules::Judge& judge,
                                      const Spelling& spelling = {});
    std::optional<RemovalRefusal> toggle(const SizeNode& node, const RemovalRules::Judge& judge,
                                         const Spelling& spelling = {});
    void reconcile(const SizeNode& root, const RemovalRules::Judge& judge, const Spelling& spelling = {});
    static std::optional<RemovalRefusal> refusal(const SizeNode& node, const RemovalRules::Judge& judge,
                                                 const Spelling& spelling = {});

    // At most three caution lines, plus the private-folders line.
    static std::vector<std::string> cautions(const SizeNode& node, std::string_view home,
                                             const RemovalRules::AppNameLookup& appName,
                                             PathProfile profile = currentPathProfile);

    bool operator==(const RemovalSelection&) const = default;
};

}  // namespace lumetry
