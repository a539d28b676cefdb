#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/storage/CleanAction.h"
#include "core/storage/FolderCatalog.h"
#include "core/storage/LinkedFile.h"
#include "core/storage/PathProfile.h"
#include "core/storage/RemovalRules.h"
#include "probe/disk/RemoveTree.h"

namespace lumetry {

// What inside a folder a removal must refuse: the one answer the quick
// clean's plan, the delete list, the move to the Trash and delete for good
// all ask, so nothing is offered that the removal then refuses. Refused: a
// folder it can't open, list or enter, an entry it can't examine, anything
// on another mount, a folder on another device, a folder the rules protect
// and, for delete for good, a folder that isn't cleanable and an entry the
// kernel won't let the user remove (ItemAccess::removing). What keeps the
// item itself in its folder is ofItem's answer.
class OpenedItem;

class NestedCheck {
public:
    // The item itself can't be opened as a folder.
    static constexpr std::string_view cantLookInsideIt = "Lumetry can't look inside it";
    static constexpr std::string_view changed = "It changed on disk while Lumetry was checking it";
    // The walk was asked to stop before it saw everything.
    static constexpr std::string_view stopped = "Lumetry stopped checking it";

    // `judge` must outlive the check.
    NestedCheck(const RemovalRules::Judge& judge, std::string home, CleanAction action,
                PathProfile profile = currentPathProfile);

    // What the rules and the catalogue say of a folder, kept so that the
    // folders inside are judged from it and their names as a walk goes down.
    struct Standing {
        RemovalRules::Judge::Standing rules;
        FolderCatalog::Standing catalogue;
    };
    Standing standing(const std::string& path) const;
    // A walk ends at its next folder once `stop` is requested, refusing:
    // what it hasn't seen may hold anything.
    void setStop(std::stop_token stop) { stop_ = std::move(stop); }
    // The standing of the folder `name` inside `folder` (at `folderPath`);
    // none when the removal must refuse it.
    std::optional<Standing> inside(const Standing& folder, const std::string& folderPath,
                                   const std::string& name) const;

    // What removing everything inside a folder gives back, the folder's own
    // blocks not counted: each file once, a file with names outside the
    // folder not at all, but listed with how many of its names lie inside.
    struct Freed {
        std::uint64_t bytes = 0;
        std::vector<LinkedFile> linked;  // by device and inode
        std::uint64_t ownFiles = 0;      // files whose every name lies inside
    };
    // The refusal for what lies inside the folder open at `folderFd` (kept
    // open), named `path`, of `device` and `mount`, naming what it refuses by
    // its path inside the folder; nothing when all of it may go. When it may,
    // `freed` (if given) gets what removing it would give back. Walked
    // through descriptors, without recursion, however deep.
    std::optional<std::string> refusal(int folderFd, const std::string& path, dev_t device, std::uint64_t mount,
                                       Freed* freed = nullptr) const;
    // Why `item` can't leave its folder, by what the kernel would refuse
    // (ItemAccess::leaving): nothing when it may. Its folder is named as the
    // user reads it.
    std::optional<std::string> ofItem(const OpenedItem& item) const;

    // What removing one file gives back: its bytes when this is its only
    // name, else nothing but the file listed with one name inside.
    static Freed ofFile(std::uint64_t device, std::uint64_t inode, std::uint32_t links, std::uint64_t bytes);

    // The same judgement of each folder as a removal opens it, for
    // RemoveTree, so nothing that appeared since the walk goes unseen.
    // Used while the check lives.
    RemoveTree::FolderCheck atRemoval(const std::string& path) const;

private:
    const RemovalRules::Judge* judge_;
    std::string home_;
    CleanAction action_;
    PathProfile profile_;
    std::stop_token stop_;
};

}  // namespace lumetry
