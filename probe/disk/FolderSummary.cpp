#include "probe/disk/FolderSummary.h"

#include <fcntl.h>

#include "core/base/PathParts.h"
#include "core/base/Utf8.h"
#include "core/storage/ProjectRules.h"

namespace lumetry {

FolderSummary FolderSummary::read(const std::string& path, const std::optional<FileKey>& identity,
                                  const Enters& enters, std::uint64_t keepBytes)
{
    FolderSummary s;
    const auto take = [&](std::string_view name, const DirectoryEntry& entry) {
        ++s.items;
        if (ProjectRules::isMarker(name, entry.isDirectory)) s.markers.emplace_back(name);
        if (entry.isDirectory) {
            std::string child = PathParts::child(path, name);
            if (!enters(entry, child)) return;
            s.folders.push_back(Folder{.path = std::move(child),
                                       .nameLength = name.size(),
                                       .identity = FileKey{entry.device, entry.inode},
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
        // A name that isn't UTF-8 can't be stored or removed safely: folded.
        if (entry.allocatedBytes >= keepBytes && Utf8::isValid(name)) {
            s.files.push_back(File{std::string(name), entry.allocatedBytes, entry.accessed});
        } else {
            s.restBytes += entry.allocatedBytes;
            ++s.restCount;
        }
    };
    // The root may be reached through a link; a folder below it never is,
    // even when a link took its place, or the place of a folder above it,
    // after its parent was listed.
    s.kind = identity ? DirectoryListing::visitAt(AT_FDCWD, path, *identity, take)
                      : DirectoryListing::visit(path, take);
    return s;
}

}  // namespace lumetry
