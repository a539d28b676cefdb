#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "probe/disk/DirectoryEntry.h"
#include "probe/disk/FileKey.h"

namespace lumetry {

// The one folder reader of the disk tools: never follows a symbolic link,
// never throws, and tells a refused folder from one that can't be read.
namespace DirectoryListing {

struct Result {
    enum class Kind { entries, locked, unreadable };
    Kind kind = Kind::unreadable;
    std::vector<DirectoryEntry> entries;  // in the order the directory gave them

    bool hasEntries() const { return kind == Kind::entries; }
    bool operator==(const Result&) const = default;
};

Result list(const std::string& path);

// What a folder that failed to open with `error` lists as.
Result::Kind failureKind(int error);

// Lists the folder open at `fd` and closes it. Used by walks that reach
// folders through descriptors rather than paths.
Result listDescriptor(int fd);

// Lists `name` inside the folder open at `dirFd`, not following a link at
// `name` itself.
Result listAt(int dirFd, const std::string& name);

// Calls `visit` with the name and status of every entry, in the order the
// directory gives them, without collecting them: what the listing functions
// above return, for walks that keep only sums of most entries. The name is
// only valid during the call; the entry's own name is left empty.
using Visitor = std::function<void(std::string_view name, const DirectoryEntry& entry)>;
Result::Kind visit(const std::string& path, const Visitor& visit);
Result::Kind visitDescriptor(int fd, const Visitor& visit);
// The same for a folder open at `fd` that the caller keeps open.
Result::Kind visitOpen(int fd, const Visitor& visit);
// The same for a check that must see every entry: 0 when it did, else the
// errno of the listing or of the status that failed (an entry that vanished
// meanwhile is no failure). Entries up to the failure have been visited.
int visitEvery(int fd, const Visitor& visit);

// Whether `path` is a folder, not reached through a link at its last
// component, that lists without error and holds no entries. Decided by the
// listing alone: file systems give an empty folder blocks of its own.
bool isEmptyFolder(const std::string& path);

// The entry for `name` inside the folder open at `dirFd`; false when its
// status can't be read.
bool describe(int dirFd, const char* name, DirectoryEntry& entry);

}  // namespace DirectoryListing

}  // namespace lumetry
