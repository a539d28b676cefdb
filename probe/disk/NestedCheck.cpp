#include "probe/disk/NestedCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/base/PathParts.h"
#include "core/base/Utf8.h"
#include "probe/FileDescriptor.h"
#include "probe/FilesUser.h"
#include "probe/UserName.h"
#include "probe/disk/DirectoryListing.h"
#include "probe/disk/FileKey.h"
#include "probe/disk/FolderStack.h"
#include "probe/disk/ItemAccess.h"
#include "probe/disk/OpenedItem.h"

namespace lumetry {

namespace {

// Whether the user may remove the entries of the folder open at `fd`, of
// `owner`: of their own folder they may, making it writable first; of
// another user's only where its mode or an access list lets them.
bool entriesRemovable(int fd, std::uint32_t owner)
{
    if (owner == filesUser()) return true;
    return ::faccessat(fd, "", W_OK | X_OK, AT_EMPTY_PATH | AT_EACCESS) == 0 || errno != EACCES;
}

}  // namespace

NestedCheck::NestedCheck(const RemovalRules::Judge& judge, std::string home, CleanAction action, PathProfile profile)
    : judge_(&judge), home_(std::move(home)), action_(action), profile_(profile)
{}

NestedCheck::Standing NestedCheck::standing(const std::string& path) const
{
    return {judge_->standing(path), FolderCatalog::standing(path, home_, profile_)};
}

// Deep down, both answers come from the folder's and the name; the path is
// joined only where a rule could still tell the child from its folder.
std::optional<NestedCheck::Standing> NestedCheck::inside(const Standing& folder, const std::string& folderPath,
                                                         const std::string& name) const
{
    // A name that isn't UTF-8 can't be judged by the rules as the system reads it.
    if (!Utf8::isValid(name)) return std::nullopt;
    auto rules = judge_->inside(folder.rules, name);
    auto catalogue = FolderCatalog::inside(folder.catalogue, name, profile_);
    Standing child;
    if (rules && catalogue) {
        child = {std::move(*rules), *catalogue};
    } else {
        const std::string path = PathParts::child(folderPath, name);
        child = {rules ? std::move(*rules) : judge_->standing(path),
                 catalogue ? *catalogue : FolderCatalog::standing(path, home_, profile_)};
    }
    if (child.rules.refusal) return std::nullopt;
    if (action_ == CleanAction::delete_ && !child.catalogue.cleanable) return std::nullopt;
    return child;
}

std::optional<std::string> NestedCheck::refusal(int folderFd, const std::string& path, dev_t device,
                                                std::uint64_t mount, Freed* freed) const
{
    // Everything inside must be on the item's mount, and every folder on its
    // device too: a bind mount of the user's own folder shares the device,
    // and deleting through it, or emptying the Trash it was carried into,
    // would empty that folder. A file is on the mount the mount id names,
    // whatever device it reports (an overlay's files report their layer's).
    FolderStack stack(FileDescriptor(::dup(folderFd)), path);
    struct stat top;
    if (stack.error() != 0 || ::fstat(folderFd, &top) != 0) return std::string(cantLookInsideIt);
    struct Folder {
        std::string name;
        dev_t device;
        ino_t inode;
        std::uint32_t owner;
        bool sticky;
    };
    struct Pending {
        Standing standing;
        std::vector<Folder> folders;
        std::size_t next = 0;
    };
    std::uint64_t total = 0, ownFiles = 0;
    // The names met of each file of several, kept only when asked what
    // removing the folder frees.
    std::unordered_map<FileKey, LinkedFile, FileKey::Hash> linked;
    std::optional<std::string> refused;
    // A folder is listed whole or not at all: an entry whose status can't be
    // read could be a folder holding a mount.
    bool seen = true;
    // Deleting empties each folder, which only those who may remove its
    // entries can; moving it whole to the Trash is a rename of the item.
    const bool emptied = action_ == CleanAction::delete_;
    const auto listed = [&](Standing standing, std::uint32_t owner, bool sticky) {
        Pending level{std::move(standing), {}, 0};
        bool holds = false;
        seen = DirectoryListing::visitEvery(stack.fd(), [&](std::string_view name, const DirectoryEntry& entry) {
                   holds = true;
                   if (refused) return;
                   if (entry.mount != 0 && entry.mount != mount) {
                       refused = RemovalRules::mountedInside(stack.below(name));
                   } else if (entry.mount == 0 || (entry.isDirectory && entry.device != device)) {
                       refused = RemovalRules::keptSafeInside(stack.below(name));
                   } else if (auto why = emptied && ItemAccess::mayStay(entry, sticky)
                                             ? ItemAccess::removing(entry, owner, sticky, stack.below(name))
                                             : std::nullopt) {
                       refused = std::move(why);
                   } else if (entry.isDirectory) {
                       total += entry.allocatedBytes;
                       level.folders.push_back({std::string(name), static_cast<dev_t>(entry.device),
                                                static_cast<ino_t>(entry.inode), entry.owner,
                                                (entry.mode & S_ISVTX) != 0});
                   } else if (entry.linkCount < 2) {
                       total += entry.allocatedBytes;
                       ++ownFiles;
                   } else if (freed) {
                       auto [file, first] = linked.try_emplace(FileKey{entry.device, entry.inode});
                       if (first) {
                           file->second = {.device = entry.device,
                                           .inode = entry.inode,
                                           .links = entry.linkCount,
                                           .bytes = entry.allocatedBytes};
                       }
                       ++file->second.namesInside;
                   }
               }) == 0;
        if (!refused && seen && holds && emptied && !entriesRemovable(stack.fd(), owner))
            refused = RemovalRules::othersInside(stack.below(), userName(owner));
        return level;
    };
    std::vector<Pending> pending;
    pending.push_back(listed(standing(path), top.st_uid, (top.st_mode & S_ISVTX) != 0));
    if (refused) return refused;
    if (!seen) return std::string(cantLookInsideIt);
    while (true) {
        Pending& level = pending.back();
        if (level.next == level.folders.size()) {
            pending.pop_back();
            if (pending.empty()) break;
            if (stack.leave() != 0) return std::string(changed);
            continue;
        }
        if (stop_.stop_requested()) return std::string(stopped);
        const Folder folder = level.folders[level.next++];
        auto child = inside(level.standing, stack.path(), folder.name);
        if (!child) return RemovalRules::keptSafeInside(stack.below(folder.name));
        // A folder that went meanwhile holds nothing; one that can't be
        // opened or listed might hold anything.
        if (const int error = stack.enter(folder.name, folder.device, folder.inode, folder.owner); error != 0) {
            if (error == ENOENT) continue;
            if (error == ESTALE) return std::string(changed);
            // Another user's folder the user can't open is theirs to remove,
            // whether it is to be emptied or its walk can't see inside.
            if (error == EACCES && folder.owner != filesUser())
                return RemovalRules::othersInside(stack.below(folder.name), userName(folder.owner));
            return RemovalRules::unseenInside(stack.below(folder.name));
        }
        // `level` is not used past this: the list may move.
        pending.push_back(listed(std::move(*child), folder.owner, folder.sticky));
        if (refused) return refused;
        if (!seen) return RemovalRules::unseenInside(stack.below());
    }
    if (freed) {
        freed->linked.clear();
        for (const auto& [key, file] : linked) {
            if (file.namesInside >= file.links) {
                total += file.bytes;
                ++ownFiles;
            } else {
                freed->linked.push_back(file);
            }
        }
        std::sort(freed->linked.begin(), freed->linked.end(), [](const LinkedFile& a, const LinkedFile& b) {
            return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
        });
        freed->bytes = total;
        freed->ownFiles = ownFiles;
    }
    return std::nullopt;
}

NestedCheck::Freed NestedCheck::ofFile(std::uint64_t device, std::uint64_t inode, std::uint32_t links,
                                       std::uint64_t bytes)
{
    if (links < 2) return Freed{.bytes = bytes, .linked = {}, .ownFiles = 1};
    return Freed{
        .bytes = 0,
        .linked = {LinkedFile{.device = device, .inode = inode, .namesInside = 1, .links = links, .bytes = bytes}},
        .ownFiles = 0};
}

std::optional<std::string> NestedCheck::ofItem(const OpenedItem& item) const
{
    return ItemAccess::leaving(item.parentFd(), item.fd(), PathParts::tilde(PathParts::parent(item.path()), home_),
                               action_ == CleanAction::trash);
}

RemoveTree::FolderCheck NestedCheck::atRemoval(const std::string& path) const
{
    // The standing of each folder on the way down, by depth.
    auto ways = std::make_shared<std::vector<Standing>>(1, standing(path));
    return [this, ways](const std::string& folder, std::size_t depth, const std::string& name) {
        ways->resize(depth + 1);
        auto child = inside((*ways)[depth], folder, name);
        if (child) ways->push_back(std::move(*child));
        return child.has_value();
    };
}

}  // namespace lumetry
