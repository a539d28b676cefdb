#include "probe/disk/CleanerScanner.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "core/base/LowerCase.h"
#include "core/base/PathParts.h"
#include "core/base/Utf8.h"
#include "core/storage/CleanerCatalog.h"
#include "core/storage/CleanerRunning.h"
#include "core/storage/LeftoverName.h"
#include "core/storage/RemovalRules.h"
#include "probe/FileDescriptor.h"
#include "probe/OpenToRead.h"
#include "probe/disk/DirectoryListing.h"
#include "probe/disk/MountId.h"
#include "probe/disk/NestedCheck.h"
#include "probe/disk/OpenedItem.h"
#include "probe/disk/PathSpelling.h"
#include "probe/disk/ProtectedPlaces.h"
#include "probe/disk/SeenItems.h"

namespace lumetry {

namespace {

// The folder as the system names it in a process's open files: links resolved.
std::string resolved(const std::string& folder)
{
    std::unique_ptr<char, decltype(&::free)> real(::realpath(folder.c_str(), nullptr), &::free);
    return real ? std::string(real.get()) : folder;
}

// A folder as its removal would find it: its refusal, or what removing it
// gives back (its own blocks and everything inside, each file once, a file
// with names outside it only listed), from one walk. Nothing when it is gone
// or no longer a folder. Judged by its spelling.
struct Measured {
    std::optional<std::string> refusal;
    std::uint64_t bytes = 0;
    std::vector<LinkedFile> linked = {};
    bool allLinked = false;  // every file in it has a name outside it
};
std::optional<Measured> measured(const std::string& path, const std::string& spelled, const NestedCheck& nested)
{
    const FileDescriptor fd(openToRead(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) return std::nullopt;
        return Measured{.refusal = std::string(NestedCheck::cantLookInsideIt)};
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return Measured{.refusal = std::string(NestedCheck::cantLookInsideIt)};
    Measured checked{.refusal = std::nullopt,
                     .bytes = st.st_blocks > 0 ? static_cast<std::uint64_t>(st.st_blocks) * 512 : 0};
    NestedCheck::Freed inside;
    checked.refusal = nested.refusal(fd.get(), spelled, st.st_dev, MountId::at(fd.get(), "").value_or(0), &inside);
    checked.bytes += inside.bytes;
    checked.allLinked = inside.ownFiles == 0 && !inside.linked.empty();
    checked.linked = std::move(inside.linked);
    return checked;
}

// A file as its removal would find it, from its listing: one of several
// names gives nothing back on its own.
Measured measured(const DirectoryEntry& file)
{
    NestedCheck::Freed freed = NestedCheck::ofFile(file.device, file.inode, file.linkCount, file.allocatedBytes);
    return Measured{.refusal = std::nullopt,
                    .bytes = freed.bytes,
                    .linked = std::move(freed.linked),
                    .allLinked = freed.ownFiles == 0};
}

// The names beside `folder` under which an earlier delete of it left what
// it couldn't remove: folders on its folder's mount, in name order.
std::vector<std::string> leftoversOf(const std::string& folder)
{
    std::vector<std::string> names;
    const std::string in(PathParts::parent(folder));
    const std::string_view own = PathParts::fileName(folder);
    auto listing = DirectoryListing::list(in);
    const std::uint64_t mount = MountId::of(in.c_str()).value_or(0);
    for (const auto& entry : listing.entries) {
        if (!entry.isDirectory || entry.isSymlink || entry.mount != mount) continue;
        if (LeftoverName::originalOf(entry.name) == own) names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

CleanPlan CleanerScanner::plan(const RunningSet& running, Date now) const
{
    CleanPlan result;
    const std::string spelledHome = ProtectedPlaces::home(home);
    const ProtectedPlaces::Judge rules = judge(spelledHome);
    for (const auto& group : CleanerCatalog::groups(profile))
        result.groups.push_back(plan(group, rules, spelledHome, running, now));
    // A file named by several items is known only once all are measured.
    result.keepReachableLinks();
    for (CleanGroupPlan& group : result.groups) {
        std::erase_if(group.items, [](const CleanItem& item) { return item.bytes == 0 && item.linked.empty(); });
    }
    return result;
}

ProtectedPlaces::Judge CleanerScanner::judge(const std::string& spelledHome) const
{
    if (profile != currentPathProfile)
        return {RemovalRules::Judge(spelledHome, protectedExtras, profile), {}, spelledHome};
    return ProtectedPlaces::judge(home, protectedExtras, ProtectedPlaces::homesFor(home));
}

std::string CleanerScanner::offeredHome() const
{
    const std::vector<std::string_view> pieces = PathParts::pieces(home);
    const bool plain = std::none_of(pieces.begin(), pieces.end(),
                                    [](std::string_view piece) { return piece == "." || piece == ".."; });
    if (plain) return home;
    const std::string spelled = ProtectedPlaces::home(home);
    return spelled.empty() ? home : spelled;
}

std::optional<std::string> CleanerScanner::heldBack(const CleanItem& item, const RunningSet& running) const
{
    const std::string base = offeredHome();
    for (const auto& group : CleanerCatalog::groups(profile)) {
        // A leftover of an earlier delete is held back as the item it was.
        const std::string asItWas = LeftoverName::asItWas(item.path);
        const std::string_view ownName = PathParts::fileName(item.path);
        for (const auto& source : group.sources) {
            const std::string folder = base + "/" + source.path;
            std::optional<std::string> child;
            if (source.eachChild) {
                const auto name = PathParts::below(asItWas, folder);
                if (!name || name->empty() || name->find('/') != std::string_view::npos) continue;
                const auto& excluded = source.excludeChildren;
                if (std::find(excluded.begin(), excluded.end(), lowerCase(std::string(*name))) != excluded.end()) {
                    continue;
                }
                child = std::string(*name);
            } else if (asItWas != folder) {
                continue;
            }
            if (auto reason = CleanerRunning::pause(source, child, running)) return reason;
            const std::string heldFolder = running.openPaths.empty() ? folder : resolved(folder);
            std::string held = heldFolder;
            if (child) {
                held = PathParts::child(heldFolder, ownName);
            } else if (asItWas != item.path) {
                held = PathParts::child(PathParts::parent(heldFolder), ownName);
            }
            return CleanerRunning::inUse(held, running);
        }
    }
    return std::nullopt;
}

CleanGroupPlan CleanerScanner::plan(const CleanGroup& group, const ProtectedPlaces::Judge& judge,
                                    const std::string& spelledHome, const RunningSet& running, Date now) const
{
    const std::string base = offeredHome();
    std::vector<CleanItem> items;
    std::vector<CleanSkip> skipped;
    // Only what the removal would take: what it refuses is set aside with its
    // own reason, judged by the rules and, inside a folder, by the check the
    // removal itself makes.
    const NestedCheck nested(judge.rules, spelledHome, group.action, profile);
    // Offered by the path under the home as given, judged by its spelling,
    // and kept with what it is now: the clean takes nothing else.
    const auto offer = [&](const std::string& path, const std::string& spelled, const std::string& name,
                           const DirectoryEntry* file) {
        if (auto refused = judge.rules.verdict(spelled)) {
            skipped.push_back(CleanSkip{.name = name, .reason = refused->reason, .refused = true});
            return;
        }
        std::optional<SeenItem> seen = SeenItems::look(path, spelledHome);
        if (!seen) return;
        // What the kernel would refuse of the removal is said now, not found
        // out by the clean.
        int error = 0;
        const std::optional<OpenedItem> opened = OpenedItem::open(spelled, error);
        if (!opened) return;
        if (auto refused = nested.ofItem(*opened)) {
            skipped.push_back(CleanSkip{.name = name, .reason = std::move(*refused), .refused = true});
            return;
        }
        // A leftover of an earlier delete is judged as the item it was, as the removal judges it.
        std::optional<Measured> checked =
            file ? measured(*file) : measured(path, LeftoverName::asItWas(spelled), nested);
        if (!checked) return;
        // Where nothing here tells, what stopped an earlier delete and is
        // still there as it was would stop this one too.
        for (auto stop = stopped.begin(); !checked->refusal && stop != stopped.end(); ++stop) {
            if (stop->stillStops(opened->fd())) checked->refusal = stop->reason;
        }
        if (checked->refusal) {
            skipped.push_back(CleanSkip{.name = name, .reason = *checked->refusal, .refused = true});
        } else if (checked->bytes > 0 || !checked->linked.empty()) {
            items.push_back(CleanItem{.path = path,
                                      .name = name,
                                      .bytes = checked->bytes,
                                      .seen = std::move(seen),
                                      .linked = std::move(checked->linked),
                                      .allLinked = checked->allLinked});
        }
    };
    for (const auto& source : group.sources) {
        const std::string folder = base + "/" + source.path;
        const std::string title = source.title.value_or(std::string(PathParts::fileName(folder)));
        // What an earlier delete of a folder offered whole left beside it,
        // judged as the removal judges it, whether or not the folder is there.
        for (const std::string& leftover : source.eachChild ? std::vector<std::string>{} : leftoversOf(folder)) {
            const std::string path = PathParts::child(PathParts::parent(folder), leftover);
            if (!PathSpelling::reachedWithoutLinks(path, spelledHome)) continue;
            const std::optional<std::string> spelled = judge.spelling(path);
            if (!spelled || judge.rules.inHomeInUse(*spelled)) continue;
            const std::string held = running.openPaths.empty() ? path : resolved(path);
            auto reason = CleanerRunning::pause(source, std::nullopt, running);
            if (!reason) reason = CleanerRunning::inUse(held, running);
            if (reason) {
                skipped.push_back(CleanSkip{.name = LeftoverName::shown(title), .reason = *reason});
                continue;
            }
            offer(path, *spelled, LeftoverName::shown(title), nullptr);
        }
        // The removal refuses what is reached through a link (a ~/.cache
        // linked elsewhere, say), so the plan must not offer it.
        if (!PathSpelling::reachedWithoutLinks(folder, spelledHome)) continue;
        const std::optional<std::string> spelledFolder = judge.spelling(folder);
        if (!spelledFolder) continue;
        // A home in use, or a folder inside one away from its usual spot,
        // holds the user's own files whatever folder it lies in.
        if (judge.rules.inHomeInUse(*spelledFolder)) continue;
        const std::string heldFolder = running.openPaths.empty() ? folder : resolved(folder);
        if (source.eachChild) {
            auto listing = DirectoryListing::list(folder);
            if (!listing.hasEntries()) continue;
            // An entry that is itself mounted there can be neither moved nor deleted.
            const std::uint64_t folderMount = MountId::of(folder.c_str()).value_or(0);
            std::stable_sort(listing.entries.begin(), listing.entries.end(),
                             [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
            for (const auto& entry : listing.entries) {
                // A name that isn't UTF-8 can't be shown or removed safely.
                if (entry.isSymlink || entry.isDataless || !Utf8::isValid(entry.name)) continue;
                if (entry.mount != folderMount) continue;
                // What an earlier delete left is the item it was, shown as such.
                const std::optional<std::string> leftOf = LeftoverName::originalOf(entry.name);
                const std::string& ownName = leftOf ? *leftOf : entry.name;
                const std::string shownName = leftOf ? LeftoverName::shown(*leftOf) : entry.name;
                const std::string lowered = lowerCase(ownName);
                if (std::find(source.excludeChildren.begin(), source.excludeChildren.end(), lowered) !=
                    source.excludeChildren.end()) {
                    continue;
                }
                if (source.olderThanDays) {
                    const Date cutOff = now - static_cast<double>(*source.olderThanDays) * 86'400.0;
                    if (entry.modified > cutOff) continue;
                }
                auto reason = CleanerRunning::pause(source, ownName, running);
                if (!reason) reason = CleanerRunning::inUse(heldFolder + "/" + entry.name, running);
                if (reason) {
                    skipped.push_back(CleanSkip{.name = shownName, .reason = *reason});
                    continue;
                }
                const std::string path = folder + "/" + entry.name;
                if (entry.isDirectory && DirectoryListing::isEmptyFolder(path)) continue;
                // Judged by what it is, as the removal judges it: a cache
                // folder bound onto a main folder or a home is that folder.
                const std::optional<std::string> spelled = judge.spelling(path);
                if (!spelled) continue;
                offer(path, *spelled, shownName, entry.isDirectory ? nullptr : &entry);
            }
            continue;
        }
        struct stat st;
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        const std::string& name = title;
        auto reason = CleanerRunning::pause(source, std::nullopt, running);
        if (!reason) reason = CleanerRunning::inUse(heldFolder, running);
        if (reason) {
            skipped.push_back(CleanSkip{.name = name, .reason = *reason});
            continue;
        }
        if (DirectoryListing::isEmptyFolder(folder)) continue;
        offer(folder, *spelledFolder, name, nullptr);
    }
    std::stable_sort(items.begin(), items.end(), [](const CleanItem& a, const CleanItem& b) {
        if (a.bytes != b.bytes) return a.bytes > b.bytes;
        return a.name < b.name;
    });
    return CleanGroupPlan{.group = group, .items = std::move(items), .skipped = std::move(skipped)};
}

}  // namespace lumetry
