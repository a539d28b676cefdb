#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Date.h"
#include "core/storage/ItemIdentity.h"
#include "probe/disk/DirectoryListing.h"
#include "probe/disk/FileKey.h"

namespace lumetry {

// One folder of a disk scan, read and boiled down to what the walk decides
// on: small files become two sums, and only subfolders, large files and
// hard-linked files stay one by one. Every record knows where it stood in the
// listing, so a walk that takes summaries gives the same tree, totals and
// progress as one that goes entry by entry.
struct FolderSummary {
    // A subfolder the walk enters.
    struct Folder {
        std::string name;
        FileKey identity;
        InodeBirth birth;  // its birth time; none where the listing gave none
        std::uint32_t owner = 0;
        std::uint64_t allocatedBytes = 0;
        Date accessed;
        std::int64_t itemsBefore = 0;   // entries up to and including this one
        std::uint64_t bytesBefore = 0;  // `fileBytes` of the entries before it
    };
    // A file of at least the keep size, its name as the directory gave it.
    struct File {
        std::string name;
        std::uint64_t allocatedBytes = 0;
        Date accessed;
        ItemIdentity identity;  // of a file of at least the keep size only
    };
    // A file with more than one link: counted only at its first sight in the walk.
    struct Link {
        File file;
        FileKey key;
        std::uint32_t linkCount = 0;
        std::size_t foldersBefore = 0;  // subfolders listed before it
    };

    DirectoryListing::Result::Kind kind = DirectoryListing::Result::Kind::unreadable;
    std::int64_t items = 0;       // every entry that could be examined
    std::uint64_t fileBytes = 0;  // all entries but folders and hard links
    std::uint64_t restBytes = 0;  // the part of `fileBytes` not in `files`
    std::int64_t restCount = 0;
    std::vector<File> files;
    std::vector<Link> links;  // in listing order
    std::vector<std::string> markers;
    std::vector<Folder> folders;  // in listing order

    bool hasEntries() const { return kind == DirectoryListing::Result::Kind::entries; }

    // Whether the walk enters the folder entry `name` of the folder read.
    using Enters = std::function<bool(const DirectoryEntry& entry, std::string_view name)>;

    // Reads the folder open at `fd`, which stays open. Files of `keepBytes`
    // or more are kept one by one. Nothing here depends on the folder's
    // path, so a folder costs the same however deep it lies.
    static FolderSummary read(int fd, const Enters& enters, std::uint64_t keepBytes);
};

}  // namespace lumetry
