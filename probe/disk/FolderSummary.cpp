#include "probe/disk/FolderSummary.h"

#include "core/storage/ProjectRules.h"
#include "probe/disk/InodeBirths.h"

namespace lumetry {

FolderSummary FolderSummary::read(int fd, const Enters& enters, std::uint64_t keepBytes)
{
    FolderSummary s;
    // Only files that become nodes of their own are told apart from a later
    // file: where the listing gave no birth time, that takes opening the file.
    const auto file = [&](std::string_view name, const DirectoryEntry& entry) {
        File kept{.name = std::string(name), .allocatedBytes = entry.allocatedBytes, .accessed = entry.accessed};
        if (entry.allocatedBytes < keepBytes) return kept;
        kept.identity = {.device = entry.device, .inode = entry.inode, .birth = entry.birth};
        if (entry.birth.source == InodeBirth::Source::none) {
            kept.identity.birth = InodeBirths::at(fd, kept.name.c_str());
        }
        return kept;
    };
    const auto take = [&](std::string_view name, const DirectoryEntry& entry) {
        ++s.items;
        if (ProjectRules::isMarker(name, entry.isDirectory)) s.markers.emplace_back(name);
        if (entry.isDirectory) {
            if (!enters(entry, name)) return;
            s.folders.push_back(Folder{.name = std::string(name),
                                       .identity = FileKey{entry.device, entry.inode},
                                       .birth = entry.birth,
                                       .owner = entry.owner,
                                       .allocatedBytes = entry.allocatedBytes,
                                       .accessed = entry.accessed,
                                       .itemsBefore = s.items,
                                       .bytesBefore = s.fileBytes});
            return;
        }
        if (!entry.isSymlink && entry.linkCount >= 2) {
            s.links.push_back(Link{.file = file(name, entry),
                                   .key = FileKey{entry.device, entry.inode},
                                   .linkCount = entry.linkCount,
                                   .foldersBefore = s.folders.size()});
            return;
        }
        s.fileBytes += entry.allocatedBytes;
        // Names are kept as the directory gave them, UTF-8 or not: screens
        // show them with replacement marks, removals use the bytes.
        if (entry.allocatedBytes >= keepBytes) {
            s.files.push_back(file(name, entry));
        } else {
            s.restBytes += entry.allocatedBytes;
            ++s.restCount;
        }
    };
    s.kind = DirectoryListing::visitOpen(fd, take);
    return s;
}

}  // namespace lumetry
