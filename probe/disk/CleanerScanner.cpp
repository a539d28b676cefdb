#include "probe/disk/CleanerScanner.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "core/health/LowerCase.h"
#include "core/storage/CleanerCatalog.h"
#include "core/storage/CleanerRunning.h"
#include "core/storage/PathComponents.h"
#include "probe/disk/DirectoryListing.h"
#include "probe/disk/FolderSize.h"
#include "probe/disk/PathText.h"

namespace lumetry {

namespace {

// The folder as the system names it in a process's open files: links resolved.
std::string resolved(const std::string& folder)
{
    std::unique_ptr<char, decltype(&::free)> real(::realpath(folder.c_str(), nullptr), &::free);
    return real ? std::string(real.get()) : folder;
}

}  // namespace

CleanPlan CleanerScanner::plan(const RunningSet& running, Date now) const
{
    CleanPlan result;
    for (const auto& group : CleanerCatalog::groups(profile)) result.groups.push_back(plan(group, running, now));
    return result;
}

CleanGroupPlan CleanerScanner::plan(const CleanGroup& group, const RunningSet& running, Date now) const
{
    std::vector<CleanItem> items;
    std::vector<CleanSkip> skipped;
    for (const auto& source : group.sources) {
        const std::string folder = home + "/" + source.path;
        const std::string heldFolder = running.openPaths.empty() ? folder : resolved(folder);
        if (source.eachChild) {
            auto listing = DirectoryListing::list(folder);
            if (!listing.hasEntries()) continue;
            std::stable_sort(listing.entries.begin(), listing.entries.end(),
                             [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
            for (const auto& entry : listing.entries) {
                // A name that isn't UTF-8 can't be shown or removed safely.
                if (entry.isSymlink || entry.isDataless || !PathText::isUtf8(entry.name)) continue;
                const std::string lowered = lowerCase(entry.name);
                if (std::find(source.excludeChildren.begin(), source.excludeChildren.end(), lowered) !=
                    source.excludeChildren.end()) {
                    continue;
                }
                if (source.olderThanDays) {
                    const Date cutOff = now - static_cast<double>(*source.olderThanDays) * 86'400.0;
                    if (entry.modified > cutOff) continue;
                }
                auto reason = CleanerRunning::pause(source, entry.name, running);
                if (!reason) reason = CleanerRunning::inUse(heldFolder + "/" + entry.name, running);
                if (reason) {
                    skipped.push_back(CleanSkip{.name = entry.name, .reason = *reason});
                    continue;
                }
                const std::string path = folder + "/" + entry.name;
                if (entry.isDirectory && DirectoryListing::isEmptyFolder(path)) continue;
                const auto size = entry.isDirectory ? FolderSize::allocatedBytes(path)
                                                    : std::optional<std::uint64_t>(entry.allocatedBytes);
                if (!size || *size == 0) continue;
                items.push_back(CleanItem{.path = path, .name = entry.name, .bytes = *size});
            }
            continue;
        }
        struct stat st;
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        const std::string name = source.title.value_or(PathText::lastComponent(folder));
        auto reason = CleanerRunning::pause(source, std::nullopt, running);
        if (!reason) reason = CleanerRunning::inUse(heldFolder, running);
        if (reason) {
            skipped.push_back(CleanSkip{.name = name, .reason = *reason});
            continue;
        }
        if (DirectoryListing::isEmptyFolder(folder)) continue;
        const auto size = FolderSize::allocatedBytes(folder);
        if (!size || *size == 0) continue;
        items.push_back(CleanItem{.path = folder, .name = name, .bytes = *size});
    }
    std::stable_sort(items.begin(), items.end(), [](const CleanItem& a, const CleanItem& b) {
        if (a.bytes != b.bytes) return a.bytes > b.bytes;
        return a.name < b.name;
    });
    return CleanGroupPlan{.group = group, .items = std::move(items), .skipped = std::move(skipped)};
}

}  // namespace lumetry
