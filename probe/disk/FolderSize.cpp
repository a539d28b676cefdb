#include "probe/disk/FolderSize.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <unordered_set>
#include <utility>
#include <vector>

#include "probe/FileDescriptor.h"
#include "probe/OpenToRead.h"
#include "probe/disk/DirectoryListing.h"
#include "probe/disk/FileKey.h"
#include "probe/disk/FolderStack.h"

namespace lumetry::FolderSize {

std::optional<std::uint64_t> allocatedBytes(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    std::uint64_t total = st.st_blocks > 0 ? static_cast<std::uint64_t>(st.st_blocks) * 512 : 0;
    if (!S_ISDIR(st.st_mode)) return total;

    // Folders are opened through their parent, never by path, so no depth is
    // too deep; and without following a link put in their place since they
    // were looked at.
    FileDescriptor top(openToRead(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!top) return std::nullopt;
    FolderStack stack(std::move(top), path);
    if (stack.error() != 0 || stack.identity().device != st.st_dev || stack.identity().inode != st.st_ino) {
        return std::nullopt;
    }
    const std::uint64_t device = st.st_dev;
    std::unordered_set<FileKey, FileKey::Hash> seen;
    // The subfolders of each folder on the way down still to be entered.
    struct Sub {
        FileKey key;
        std::uint32_t owner;
    };
    std::vector<std::vector<Sub>> pendingKeys;
    std::vector<std::vector<std::string>> pendingNames;
    const auto list = [&] {
        std::vector<Sub> keys;
        std::vector<std::string> names;
        const auto kind =
            DirectoryListing::visitOpen(stack.fd(), [&](std::string_view name, const DirectoryEntry& entry) {
                if (entry.isDirectory) {
                    if (entry.device != device || entry.isDataless) return;
                    total += entry.allocatedBytes;
                    keys.push_back(Sub{FileKey{entry.device, entry.inode}, entry.owner});
                    names.emplace_back(name);
                } else if (entry.isSymlink || entry.linkCount < 2) {
                    total += entry.allocatedBytes;
                } else if (seen.insert(FileKey{entry.device, entry.inode}).second) {
                    total += entry.allocatedBytes;
                }
            });
        pendingKeys.push_back(std::move(keys));
        pendingNames.push_back(std::move(names));
        return kind;
    };
    if (list() != DirectoryListing::Result::Kind::entries) return std::nullopt;
    while (true) {
        auto& names = pendingNames.back();
        if (names.empty()) {
            pendingNames.pop_back();
            pendingKeys.pop_back();
            if (pendingNames.empty()) break;
            // A folder moved away meanwhile ends the walk with what was counted.
            if (stack.leave() != 0) break;
            continue;
        }
        const std::string name = std::move(names.back());
        const Sub sub = pendingKeys.back().back();
        names.pop_back();
        pendingKeys.back().pop_back();
        // A folder that can't be listed counts only its own size, from its parent.
        if (stack.enter(name, sub.key.device, sub.key.inode, sub.owner) != 0) continue;
        list();
    }
    return total;
}

}  // namespace lumetry::FolderSize
