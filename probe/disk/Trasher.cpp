#include "probe/disk/Trasher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/base/PathParts.h"
#include "core/base/PrintableText.h"
#include "core/storage/FolderCatalog.h"
#include "core/storage/LeftoverName.h"
#include "core/storage/PathComponents.h"
#include "core/storage/RemovalRules.h"
#include "probe/AppDataFolder.h"
#include "probe/FileDescriptor.h"
#include "probe/SystemError.h"
#include "probe/disk/InodeBirths.h"
#include "probe/disk/MountId.h"
#include "probe/disk/MountTable.h"
#include "probe/disk/NestedCheck.h"
#include "probe/disk/OpenedItem.h"
#include "probe/disk/PathSpelling.h"
#include "probe/disk/ProtectedPlaces.h"
#include "probe/disk/RemoveTree.h"

namespace lumetry {

namespace {

constexpr const char* couldNotRead = "Lumetry couldn't read it";
constexpr const char* onlyCaches = "Lumetry only deletes caches and logs for good";
constexpr const char* throughShortcut = "It's inside a shortcut to somewhere else";
constexpr const char* cantCheckMounts = "Lumetry couldn't check what is mounted inside it";
constexpr const char* holdsTheTrash = "Your Trash belongs inside it";

// What a delete says when the name held another item by the act, and that
// item couldn't go back under it: where it is now, beside it.
std::string strandedBeside(const std::string& strandedAs)
{
    std::string why(NestedCheck::changed);
    why.append(", and Lumetry couldn't put back what took its place: it is now named ")
        .append(PrintableText::printable(strandedAs));
    return why;
}

// What a delete that stopped part-way says when the rest couldn't go back
// under the item's name (made again meanwhile, or a rename refused): where
// the rest is now.
std::string leftBeside(std::string why, const std::string& path, const std::string& leftAs, bool nameTaken)
{
    why.append(". What is left of it is in ")
        .append(PrintableText::printable(PathParts::parent(path)))
        .append(", named ")
        .append(PrintableText::printable(leftAs))
        .append(nameTaken ? ", since something new took its name" : ", since it couldn't go back under its own name");
    return why;
}

// Why a delete stopped, by what stopped it inside the item (`inside`, its
// path there), where something did: a folder the check refused, a mount met
// on the way, or the system's word for an entry that wouldn't go, with what
// the user can do about it.
std::string stoppedAt(const std::string& inside, int error)
{
    if (error == ECANCELED && !inside.empty()) return RemovalRules::keptSafeInside(inside);
    if (error == EXDEV && !inside.empty()) return RemovalRules::mountedInside(inside);
    return RemovalRules::stoppedAt(inside, systemErrorText(error), error);
}

// What no check saw: not a change found, a folder refused or a mount met.
bool unforeseen(int error) { return error != 0 && error != ECANCELED && error != EXDEV && error != EAGAIN; }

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
      resolvedHome_(ProtectedPlaces::home(home_)),
      protectedExtras_(std::move(protectedExtras)),
      trash_(std::move(trash)),
      judge_(ProtectedPlaces::judge(home_, protectedExtras_, [this] {
          // The data home is the one this Trash lives in.
          RemovalRules::Homes homes = ProtectedPlaces::homesFor(home_);
          homes.data = trash_.dataHome();
          return homes;
      }()))
{}

std::vector<TrashResult> Trasher::perform(const std::vector<TrashItem>& items, CleanAction action) const
{
    std::vector<TrashResult> results;
    results.reserve(items.size());
    for (const auto& item : items) {
        TrashResult result{.path = item.path, .bytes = item.bytes};
        result.outcome = one(item, action, result.measured, result.stopped);
        results.push_back(std::move(result));
    }
    return results;
}

std::variant<TrashResult::Outcome, Trasher::Checked> Trasher::check(const std::string& requestedPath,
                                                                    CleanAction action,
                                                                    const std::optional<SeenItem>& seen,
                                                                    NestedCheck::Freed* inside) const
{
    using Outcome = TrashResult::Outcome;
    // "link/" and "link/." would make lstat follow the link: the item is
    // judged and handled as the normalised path names it.
    const std::string path = requestedPath.starts_with('/') ? PathParts::normalised(requestedPath) : requestedPath;
    // The way to the item, and so what it names, is the one it had when the
    // user was shown it, under the same home.
    std::optional<std::string> spelled = PathSpelling::of(path);
    if (seen && (seen->home != resolvedHome_ || !spelled || *spelled != seen->spelled)) {
        return Outcome::refused(std::string(changedSinceShown));
    }
    struct stat requested;
    if (::lstat(path.c_str(), &requested) != 0) {
        return errno == ENOENT ? Outcome::alreadyGone() : Outcome::failed(couldNotRead);
    }
    if (seen && (seen->item.device != static_cast<std::uint64_t>(requested.st_dev) ||
                 seen->item.inode != static_cast<std::uint64_t>(requested.st_ino))) {
        return Outcome::refused(std::string(changedSinceShown));
    }
    // A system call reads a relative path, or one through "..", otherwise
    // than the rules would.
    if (!PathComponents::isAbsolute(path) || PathComponents::contains(PathComponents::split(path, false), "..")) {
        return Outcome::refused(std::string(RemovalRules::invalidReason));
    }
    // The item is reached by its one spelling, the way to it resolved and
    // the item itself as it is, and judged by that spelling with the folders
    // the rules know by another name (a bind mount of the home) so named.
    const std::optional<std::string> judged = spelled ? judge_.folders.known(*spelled) : std::nullopt;
    struct stat target;
    const bool isLink = S_ISLNK(requested.st_mode);
    if (!spelled || !judged || (isLink && ::stat(path.c_str(), &target) != 0)) {
        return Outcome::failed(std::string(RemovalRules::notFoundReason));
    }
    if (auto refusal = judge_.rules.verdict(*judged, isLink)) return Outcome::refused(refusal->reason);
    // A folder on the way that links elsewhere would move what lies there
    // instead, a file in the user's own folders that a saved scan only showed
    // under the link. A permanent delete says it below in its own words. The
    // links of the home's own spelling (a linked /home) lead nowhere else.
    const bool throughLink = !PathSpelling::reachedWithoutLinks(path, resolvedHome_);
    if (action == CleanAction::trash && throughLink) return Outcome::refused(throughShortcut);

    // From here on everything acts on that spelling, reached without
    // following any link, and only while it is still the item that was judged.
    int error = 0;
    auto item = OpenedItem::open(*spelled, error);
    if (!item) return error == ENOENT ? Outcome::alreadyGone() : Outcome::failed(couldNotRead);
    if (item->status().st_dev != requested.st_dev || item->status().st_ino != requested.st_ino) {
        return Outcome::refused(std::string(NestedCheck::changed));
    }
    // A file made again where the shown one was deleted may be given its
    // inode number back: only its birth tells them apart.
    if (seen && InodeBirths::at(item->fd(), "") != seen->item.birth) {
        return Outcome::refused(std::string(changedSinceShown));
    }

    // What an earlier delete left under a name of its own is deleted as the
    // item it was, judged by that item's name in the same folder.
    const std::string judgedAs = action == CleanAction::delete_ ? LeftoverName::asItWas(*judged) : *judged;
    if (action == CleanAction::delete_) {
        // A link anywhere on the way could point a permanent delete at the
        // user's own files, so the path asked for must be the cleanable place
        // it names. Nor may it start on another file system than the folder
        // holding it. Nor is anything of a home in use a cache, whatever
        // folder it is in.
        if (throughLink || item->isMountTop() || !FolderCatalog::isCleanable(judgedAs, resolvedHome_) ||
            judge_.rules.inHomeInUse(*judged) || judge_.rules.inHomeInUse(judgedAs)) {
            return Outcome::refused(onlyCaches);
        }
        // Nor may a folder on the way down from where deleting may start
        // (the outermost cleanable folder) be another mount: a bind mount of
        // the user's own folder there would have the delete reach into it.
        // (Reached by another name, it is refused below.)
        if (*judged == *spelled && !item->onOneMountFrom(cleanableFrom(judgedAs, resolvedHome_)))
            return Outcome::refused(onlyCaches);
    }

    // Nor is the top of a mount (a bind mount, an overlay) moved: the delete
    // list hears it from this check as the item is listed.
    if (action == CleanAction::trash && item->isMountTop())
        return Outcome::refused(std::string(RemovalRules::mountReason));

    // What the kernel would refuse for a reason the user can act on is said
    // now, not found out part-way.
    NestedCheck nested(judge_.rules, resolvedHome_, action);
    if (auto refusal = nested.ofItem(*item)) return Outcome::refused(*refusal);
    // Deleting, or emptying the Trash, would delete whatever is mounted
    // inside, so a folder whose inside can't all be seen stays where it is.
    if (S_ISDIR(item->status().st_mode)) {
        const FileDescriptor fd(item->openFolder());
        if (!fd) return Outcome::refused(std::string(NestedCheck::cantLookInsideIt));
        nested.setStop(stop_);
        if (auto refusal = nested.refusal(fd.get(), judgedAs, item->status().st_dev, item->mount(), inside)) {
            return Outcome::refused(*refusal);
        }
    }
    // Nor is it deleted for good through another name of a folder than the
    // one the rules know it by (a bind mount of the home).
    if (action == CleanAction::delete_ && *judged != *spelled) return Outcome::refused(onlyCaches);
    // Where the Trash is yet to be made inside it (a data home set below a
    // cache, not made yet), the move would make it there, then fail.
    if (action == CleanAction::trash && (trash_.homeTrashWithin(*spelled) || trash_.homeTrashWithin(*judged)))
        return Outcome::refused(holdsTheTrash);
    // Nor is a link or a file where the Trash's folders belong written through.
    if (action == CleanAction::trash) {
        if (auto refusal = trash_.refusal(*item, *spelled)) return Outcome::refused(*refusal);
    }
    return Checked{std::move(*item), std::move(*spelled), std::move(*judged)};
}

std::optional<std::string> Trasher::refusal(const std::string& path, CleanAction action,
                                            const std::optional<SeenItem>& seen) const
{
    auto checked = check(path, action, seen);
    const auto* outcome = std::get_if<TrashResult::Outcome>(&checked);
    // The move looks at the kernel's list of mounts as well.
    std::optional<TrashResult::Outcome> mounted;
    if (!outcome && action == CleanAction::trash) {
        const Checked& item = std::get<Checked>(checked);
        mounted = mountedInside(item.spelled, item.item.mount());
        outcome = mounted ? &*mounted : nullptr;
    }
    if (!outcome || outcome->kind != TrashResult::Outcome::Kind::refused) return std::nullopt;
    return outcome->text;
}

TrashResult::Outcome Trasher::one(const TrashItem& requested, CleanAction action,
                                  std::optional<TrashResult::Measured>& measured,
                                  std::optional<StoppedRemoval>& stopped) const
{
    using Outcome = TrashResult::Outcome;
    NestedCheck::Freed inside;
    auto checked = check(requested.path, action, requested.seen, action == CleanAction::trash ? &inside : nullptr);
    if (auto* outcome = std::get_if<Outcome>(&checked)) return std::move(*outcome);
    const auto& [item, spelled, judged] = std::get<Checked>(checked);

    if (action == CleanAction::delete_) {
        step(Step::deleting);
        // Each folder is judged again as the removal opens it, so nothing that
        // appeared since the check above is deleted unseen. The removal's own
        // look at the item is the last: it takes the item held since the
        // check, or nothing.
        const NestedCheck nested(judge_.rules, resolvedHome_, action);
        // What went is judged as it goes: a name made elsewhere since the
        // plan keeps a file's space.
        RemoveTree::Report report;
        const int removeError =
            RemoveTree::removeAt(item, nested.atRemoval(LeftoverName::asItWas(judged)), MountId::of, &report);
        measured = TrashResult::Measured{.bytes = report.freed};
        if (!report.strandedAs.empty()) return Outcome::failed(strandedBeside(report.strandedAs));
        // Whatever the name held instead went back untouched.
        if (removeError == ESTALE) return Outcome::refused(std::string(NestedCheck::changed));
        std::string why = stoppedAt(report.stoppedAt, removeError);
        // The next plan knows it would stop there again while that stays as it is.
        if (unforeseen(removeError)) stopped = StoppedRemoval::of(item.fd(), report.stoppedAt, why);
        if (!report.leftAs.empty()) {
            struct stat there;
            const bool taken = ::fstatat(item.parentFd(), item.name().c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
            return Outcome::failed(leftBeside(std::move(why), spelled, report.leftAs, taken));
        }
        if (removeError != 0) return Outcome::failed(std::move(why));
        return Outcome::deleted();
    }

    step(Step::checked);
    // A mount made while the folders were walked, or where the walk could
    // not look, is in the kernel's list; and so is one made during the move,
    // at the item's new place, from where it goes back.
    if (auto mounted = mountedInside(spelled, item.mount())) return *mounted;
    step(Step::moving);
    auto moved = trash_.move(item, spelled,
                             [this, mount = item.mount()](const std::string& movedPath) -> std::optional<std::string> {
                                 if (auto mounted = mountedInside(movedPath, mount)) return mounted->text;
                                 return std::nullopt;
                             });
    if (auto* failure = std::get_if<FreedesktopTrash::Failure>(&moved)) {
        return failure->putBack ? Outcome::refused(failure->message) : Outcome::failed(failure->message);
    }
    // What emptying the Trash gives back, by the names its files had as it moved.
    const struct stat& st = item.status();
    const std::uint64_t own = st.st_blocks > 0 ? static_cast<std::uint64_t>(st.st_blocks) * 512 : 0;
    if (!S_ISDIR(st.st_mode)) inside = NestedCheck::ofFile(st.st_dev, st.st_ino, st.st_nlink, own);
    measured = TrashResult::Measured{.bytes = S_ISDIR(st.st_mode) ? own + inside.bytes : inside.bytes,
                                     .linked = std::move(inside.linked)};
    return Outcome::moved(std::get<std::string>(moved));
}

std::optional<TrashResult::Outcome> Trasher::mountedInside(const std::string& path, std::uint64_t mount) const
{
    using Outcome = TrashResult::Outcome;
    // A list without the item's own mount is not this namespace's list as it
    // stands now, and can't tell what it lacks either.
    const auto mounts = MountTable::readKernelList(mountinfo_);
    if (!mounts || !mounts->lists(mount)) return Outcome::refused(cantCheckMounts);
    const auto point = mounts->mountAtOrBelow(path);
    if (!point) return std::nullopt;
    // The item itself: the top of a mount can't be moved.
    const std::string top = PathParts::normalised(path);
    if (*point == top) return Outcome::refused(std::string(RemovalRules::mountReason));
    return Outcome::refused(
        RemovalRules::mountedInside(PathParts::below(*point, top).value_or(PathParts::fileName(*point))));
}

}  // namespace lumetry
