#include "probe/disk/FolderSize.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <unordered_set>
#include <vector>

#include "probe/disk/DirectoryListing.h"
#include "probe/disk/FileKey.h"
#include "probe/disk/MountId.h"

namespace lumetry::FolderSize {

std::optional<std::uint64_t> allocatedBytes(const std::string& path)
{
    bool holdsOtherMount = false;
    return allocatedBytes(path, holdsOtherMount);
}

std::optional<std::uint64_t> allocatedBytes(const std::string& path, bool& holdsOtherMount)
{
    holdsOtherMount = false;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    std::uint64_t total = st.st_blocks > 0 ? static_cast<std::uint64_t>(st.st_blocks) * 512 : 0;
    if (!S_ISDIR(st.st_mode)) return total;

    // Folders are listed without following a link put in their place since
    // they were looked at.
    auto listing = DirectoryListing::listAt(AT_FDCWD, path);
    if (!listing.hasEntries()) return std::nullopt;

    const std::uint64_t device = st.st_dev;
    const std::uint64_t mount = MountId::at(AT_FDCWD, path.c_str()).value_or(0);
    std::unordered_set<FileKey, FileKey::Hash> seen;
    std::vector<std::string> stack;
    std::string folder = path;
    while (true) {
        for (const auto& entry : listing.entries) {
            if (entry.device != device || entry.mount != mount) holdsOtherMount = true;
            if (entry.isDirectory) {
                if (entry.device != device || entry.isDataless) continue;
                total += entry.allocatedBytes;
                stack.push_back(folder + "/" + entry.name);
            } else if (entry.isSymlink || entry.linkCount < 2) {
                total += entry.allocatedBytes;
            } else if (seen.insert(FileKey{entry.device, entry.inode}).second) {
                total += entry.allocatedBytes;
            }
        }
        if (stack.empty()) break;
        folder = std::move(stack.back());
        stack.pop_back();
        // A folder that can't be listed counts only its own size, from its parent.
        listing = DirectoryListing::listAt(AT_FDCWD, folder);
    }
    return total;
}

}  // namespace lumetry::FolderSize
