#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumetry::HistoryFile {

// What lies at a path offered as a history file.
enum class Kind {
    none,     // nothing there yet
    empty,    // a file of no bytes
    ours,     // history of exactly this version's schema
    newer,    // history of a later version
    foreign,  // anything else: another program's database, a folder, a dangling link
    busy,     // held locked by another connection past the busy timeout: it can't be told
};

struct Found {
    Kind kind = Kind::none;
    std::int64_t version = 0;  // the newer history's version
};

// The folder a history path lies in and its file name, a trailing "/"
// dropped ("h.sqlite/" names h.sqlite); the folder is "." for a bare name.
struct Place {
    std::string folder;
    std::string name;
};
Place placeOf(const std::string& path);

// The file a path names, as the lock and the checks take it: every link,
// "." and ".." resolved as far as the path exists (a file not made yet: its
// folder's real path and its name; "h.sqlite/" names h.sqlite). Nothing when
// neither can be resolved, errno saying why.
std::optional<std::string> realPath(const std::string& path);

// Looks at the path without changing a byte of it: the file a link leads to
// is read as it lies on disk, or read-only when a write-ahead log beside it
// may hold part of its schema.
Found inspect(const std::string& path);

// What lies beside the history at `path` as its log or index and may not be
// handed to SQLite: anything but a plain file of this user. SQLite follows a
// link there and waits without end on a pipe. The sentence saying which and
// why; nothing when each is missing or a plain file of ours.
std::optional<std::string> strayBeside(const std::string& path);

// A lock on the history at `path`, its log or its index that someone else
// holds, where no process of this user other than this one holds any lock
// on that file: the sentence naming it and what to do; nothing otherwise.
// Nothing of theirs is waited for.
std::optional<std::string> lockedBySomeoneElse(const std::string& path);

// A lock on the history at `path`, its log or its index whose process /proc
// doesn't show, where nobody else and no process of this user holds one:
// the sentence that it may be another user's and what frees it; nothing
// otherwise. Only for a failure such a lock caused that no wait mends.
std::optional<std::string> lockedUnseen(const std::string& path);

// The line refusing `--history-db PATH`, or nothing when the file may be
// opened: only nothing, an empty file or history of this version.
std::optional<std::string> refusal(const std::string& path);

}  // namespace lumetry::HistoryFile
