#include "probe/disk/Trasher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/base/PathParts.h"
#include "core/base/Utf8.h"
#include "core/storage/FolderCatalog.h"
#include "core/storage/RemovalRules.h"
#include "probe/AppDataFolder.h"
#include "probe/FileDescriptor.h"
#include "probe/SystemError.h"
#include "probe/disk/DirectoryListing.h"
#include "probe/disk/FolderStack.h"
#include "probe/disk/MountTable.h"
#include "probe/disk/OpenedItem.h"
#include "probe/disk/ProtectedPlaces.h"
#include "probe/disk/RemoveTree.h"

namespace lumetry {

namespace {

constexpr const char* couldNotRead = "Lumetry couldn't read it";
constexpr const char* couldNotFind = "Lumetry couldn't find it on disk";
constexpr const char* onlyCaches = "Lumetry only deletes caches and logs for good";
constexpr const char* changed = "It changed on disk while Lumetry was checking it";
constexpr const char* throughShortcut = "It's inside a shortcut to somewhere else";
constexpr const char* cantLookInsideIt = "Lumetry can't look inside it";
constexpr const char* cantCheckMounts = "Lumetry couldn't check what is mounted inside it";

// How many components down `path` the outermost folder lies whose contents
// may be deleted for good: where a permanent delete may start. Its length
// when there is none.
std::size_t cleanableFrom(const std::string& path, const std::string& home)
{
    const std::vector<std::string_view> pieces = PathParts::pieces(path);
    std::string prefix;
    for (std::size_t depth = 1; depth <= pieces.size(); ++depth) {
        prefix += '/';
        prefix += pieces[depth - 1];
        if (FolderCatalog::isCleanable(prefix, home)) return depth;
    }
    return pieces.size();
}

}  // namespace

Trasher::Trasher(std::string home, std::vector<std::string> protectedExtras)
    // The home trash lives in the data home of the user whose home this is.
    : Trasher(home, std::move(protectedExtras),
              FreedesktopTrash(AppDataFolder::applicationSupportFor(home), ::getuid()))
{}

Trasher::Trasher(std::string home, std::vector<std::string> protectedExtras, FreedesktopTrash trash)
    // A home from the password database may end in "/"; every comparison
    // below expects it without.
    : home_(home.starts_with('/') ? PathParts::normalised(home) : std::move(home)),
      resolvedHome_(ProtectedPlaces::resolvedOr(home_)),
      protectedExtras_(std::move(protectedExtras)),
      trash_(std::move(trash)),
      judge_(ProtectedPlaces::judge(home_, protectedExtras_, trash_.dataHome()))
{}

std::vector<TrashResult> Trasher::perform(const std::vector<TrashItem>& items, CleanAction action) const
{
    std::vector<TrashResult> results;
    results.reserve(items.size());
    for (const auto& item : items) {
        results.push_back(TrashResult{.path = item.path, .bytes = item.bytes, .outcome = one(item.path, action)});
    }
    return results;
}

std::string Trasher::reroot(const std::string& resolved) const
{
    return PathParts::rerooted(resolved, resolvedHome_, home_);
}

TrashResult::Outcome Trasher::one(const std::string& requestedPath, CleanAction action) const
{
    using Outcome = TrashResult::Outcome;
    // "link/" and "link/." would make lstat follow the link: the item is
    // judged and handled as the normalised path names it.
    const std::string path = requestedPath.starts_with('/') ? PathParts::normalised(requestedPath) : requestedPath;
    struct stat requested;
    if (::lstat(path.c_str(), &requested) != 0) {
        return errno == ENOENT ? Outcome::alreadyGone() : Outcome::failed(couldNotRead);
    }
    const std::string real = ProtectedPlaces::realPath(path);
    if (real.empty()) return Outcome::failed(couldNotFind);
    const std::string rerooted = reroot(real);
    if (auto refusal = judge_.verdict(path, S_ISLNK(requested.st_mode), rerooted)) {
        return Outcome::refused(refusal->reason);
    }
    // A folder on the way that links elsewhere would move what lies there
    // instead, a file in the user's own folders that a saved scan only showed
    // under the link. A permanent delete says it below in its own words.
    if (action == CleanAction::trash && path != rerooted) return Outcome::refused(throughShortcut);

    // From here on everything acts on the resolved path, reached without
    // following any link, and only while it is still the item that was judged.
    int error = 0;
    auto item = OpenedItem::open(real, error);
    if (!item) return error == ENOENT ? Outcome::alreadyGone() : Outcome::failed(couldNotRead);
    if (item->status().st_dev != requested.st_dev || item->status().st_ino != requested.st_ino) {
        return Outcome::failed(changed);
    }
    const bool isFolder = S_ISDIR(item->status().st_mode);

    if (action == CleanAction::delete_) {
        // A link anywhere on the way could point a permanent delete at the
        // user's own files, so both paths must be the same cleanable place.
        // Nor may it start on another file system than the folder holding it.
        if (path != rerooted || item->isMountTop() || !FolderCatalog::isCleanable(path, home_) ||
            !FolderCatalog::isCleanable(rerooted, home_)) {
            return Outcome::refused(onlyCaches);
        }
        // Nor may a folder on the way down from where deleting may start
        // (the outermost cleanable folder) be another mount: a bind mount of
        // the user's own folder there would have the delete reach into it.
        // Counted on the real path, whose home may have another length.
        const auto start = static_cast<std::ptrdiff_t>(cleanableFrom(rerooted, home_)) +
                           static_cast<std::ptrdiff_t>(PathParts::pieces(real).size()) -
                           static_cast<std::ptrdiff_t>(PathParts::pieces(rerooted).size());
        if (start < 0 || !item->onOneMountFrom(static_cast<std::size_t>(start))) return Outcome::refused(onlyCaches);
        if (isFolder) {
            const FileDescriptor fd(item->openFolder());
            if (!fd) return Outcome::failed(systemErrorText(errno));
            if (auto nested = nestedRefusal(fd.get(), rerooted, item->status().st_dev, item->mount(), action)) {
                return Outcome::refused(*nested);
            }
        }
        if (!item->unchanged()) return Outcome::failed(changed);
        // Each folder is judged again as the removal opens it, so nothing that
        // appeared since the check above is deleted unseen.
        std::string refusedName;
        std::vector<Standing> standings{standing(rerooted)};
        const auto check = [&](const std::string& folder, std::size_t depth, const std::string& name) {
            standings.resize(depth + 1);
            if (Utf8::isValid(name)) {
                Standing child = inside(standings[depth], folder, name);
                if (child.allowed(action)) {
                    standings.push_back(std::move(child));
                    return true;
                }
            }
            refusedName = name;
            return false;
        };
        const int removeError =
            RemoveTree::removeAt(item->parentFd(), item->name(), item->status().st_dev, rerooted, check);
        if (removeError == ECANCELED && !refusedName.empty())
            return Outcome::failed(RemovalRules::keptSafeInside(refusedName));
        if (removeError != 0) return Outcome::failed(systemErrorText(removeError));
        return Outcome::deleted();
    }

    // Emptying the Trash would delete whatever is mounted inside what went
    // there, so a folder whose inside can't all be seen stays where it is.
    if (isFolder) {
        const FileDescriptor fd(item->openFolder());
        if (!fd) return errno == ENOENT ? Outcome::alreadyGone() : Outcome::refused(cantLookInsideIt);
        if (auto nested = nestedRefusal(fd.get(), rerooted, item->status().st_dev, item->mount(), action)) {
            return Outcome::refused(*nested);
        }
    }
    step(Step::checked);
    // A mount made while the folders were walked, or where the walk could
    // not look, is in the kernel's list; and so is one made during the move,
    // at the item's new place, from where it goes back.
    if (auto mounted = mountedInside(real, item->mount())) return *mounted;
    step(Step::moving);
    auto moved = trash_.move(*item, real, [this, &item](const std::string& movedPath) -> std::optional<std::string> {
        if (auto mounted = mountedInside(movedPath, item->mount())) return mounted->text;
        return std::nullopt;
    });
    if (auto* failure = std::get_if<FreedesktopTrash::Failure>(&moved)) {
        return failure->putBack ? Outcome::refused(failure->message) : Outcome::failed(failure->message);
    }
    return Outcome::moved(std::get<std::string>(moved));
}

std::optional<TrashResult::Outcome> Trasher::mountedInside(const std::string& path, std::uint64_t mount) const
{
    using Outcome = TrashResult::Outcome;
    // A list without the item's own mount is not this namespace's list as it
    // stands now, and can't tell what it lacks either.
    const auto mounts = MountTable::read(mountinfo_);
    if (!mounts || !mounts->lists(mount)) return Outcome::refused(cantCheckMounts);
    const auto point = mounts->mountAtOrBelow(path);
    if (!point) return std::nullopt;
    // The item itself: the top of a mount can't be moved.
    if (*point == PathParts::normalised(path)) return Outcome::failed(systemErrorText(EBUSY));
    return Outcome::refused(RemovalRules::keptSafeInside(std::string(PathParts::fileName(*point))));
}

Trasher::Standing Trasher::standing(const std::string& path) const
{
    return {judge_.standing(path), FolderCatalog::standing(path, home_)};
}

// Deep down, both answers come from the folder's and the name; the path is
// joined only where a rule could still tell the child from its folder.
Trasher::Standing Trasher::inside(const Standing& folder, const std::string& folderPath, const std::string& name) const
{
    auto rules = judge_.inside(folder.rules, name);
    auto catalogue = FolderCatalog::inside(folder.catalogue, name);
    if (rules && catalogue) return {std::move(*rules), *catalogue};
    const std::string child = PathParts::child(folderPath, name);
    return {rules ? std::move(*rules) : judge_.standing(child),
            catalogue ? *catalogue : FolderCatalog::standing(child, home_)};
}

std::optional<std::string> Trasher::nestedRefusal(int folderFd, const std::string& path, dev_t device,
                                                  std::uint64_t mount, CleanAction action) const
{
    // Every folder inside, at any depth, must pass the rules on its own, and
    // everything inside must be on the item's device and mount: a bind mount
    // of the user's own folder shares the device, and deleting through it, or
    // emptying the Trash it was carried into, would empty that folder. A
    // permanent delete also needs each folder to be cleanable. Walked without
    // recursion and with few descriptors, however deep it goes.
    FolderStack stack(FileDescriptor(::dup(folderFd)), path);
    if (stack.error() != 0) return std::string(cantLookInsideIt);
    struct Pending {
        Standing folder;
        std::vector<DirectoryEntry> entries;
        std::size_t next = 0;
    };
    // A folder is listed whole or not at all: an entry whose status can't
    // be read could be a folder holding a mount.
    bool seen = true;
    const auto listed = [&](Standing folder) {
        Pending level{std::move(folder), {}, 0};
        seen = DirectoryListing::visitEvery(stack.fd(), [&](std::string_view name, const DirectoryEntry& entry) {
                   level.entries.push_back(entry);
                   level.entries.back().name = name;
               }) == 0;
        return level;
    };
    std::vector<Pending> pending;
    pending.push_back(listed(standing(path)));
    if (!seen) return std::string(cantLookInsideIt);
    while (true) {
        Pending& level = pending.back();
        if (level.next == level.entries.size()) {
            pending.pop_back();
            if (pending.empty()) return std::nullopt;
            if (stack.leave() != 0) return std::string(changed);
            continue;
        }
        const DirectoryEntry& entry = level.entries[level.next++];
        if (entry.mount == 0 || entry.mount != mount || entry.device != device)
            return RemovalRules::keptSafeInside(entry.name);
        if (!entry.isDirectory) continue;
        if (!Utf8::isValid(entry.name)) return RemovalRules::keptSafeInside(entry.name);
        Standing child = inside(level.folder, stack.path(), entry.name);
        if (child.rules.refusal) return RemovalRules::keptSafeInside(entry.name);
        if (action == CleanAction::delete_ && !child.catalogue.cleanable)
            return RemovalRules::keptSafeInside(entry.name);
        // A folder that went meanwhile holds nothing; one that can't be
        // opened or listed might hold anything.
        const std::string name = entry.name;
        if (const int error = stack.enter(name, entry.device, entry.inode); error != 0) {
            if (error == ENOENT) continue;
            return error == ESTALE ? std::string(changed) : RemovalRules::unseenInside(name);
        }
        // `level` and `entry` are not used past this: the list may move.
        pending.push_back(listed(std::move(child)));
        if (!seen) return RemovalRules::unseenInside(name);
    }
}

}  // namespace lumetry
