#include "probe/disk/FolderSummary.h"

#include "core/storage/ProjectRules.h"

namespace lumetry {

FolderSummary FolderSummary::read(int fd, const Enters& enters, std::uint64_t keepBytes)
{
    FolderSummary s;
    const auto take = [&](std::string_view name, const DirectoryEntry& entry) {
        ++s.items;
        if (ProjectRules::isMarker(name, entry.isDirectory)) s.markers.emplace_back(name);
        if (entry.isDirectory) {
            if (!enters(entry, name)) return;
            s.folders.push_back(Folder{.name = std::string(name),
                                       .identity = FileKey{entry.device, entry.inode},
                                       .owner = entry.owner,
                                       .allocatedBytes = entry.allocatedBytes,
                                       .accessed = entry.accessed,
                                       .itemsBefore = s.items,
                                       .bytesBefore = s.fileBytes});
            return;
        }
        if (!entry.isSymlink && entry.linkCount >= 2) {
            s.links.push_back(Link{.file = File{std::string(name), entry.allocatedBytes, entry.accessed},
                                   .key = FileKey{entry.device, entry.inode},
                                   .linkCount = entry.linkCount,
                                   .foldersBefore = s.folders.size()});
            return;
        }
        s.fileBytes += entry.allocatedBytes;
        // Names are kept as the directory gave them, UTF-8 or not: screens
        // show them with replacement marks, removals use the bytes.
        if (entry.allocatedBytes >= keepBytes) {
            s.files.push_back(File{std::string(name), entry.allocatedBytes, entry.accessed});
        } else {
            s.restBytes += entry.allocatedBytes;
            ++s.restCount;
        }
    };
    s.kind = DirectoryListing::visitOpen(fd, take);
    return s;
}

}  // namespace lumetry
