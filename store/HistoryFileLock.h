#pragma once

// One Lumetry at a time writes a history file, whatever its names: whoever
// records into it or seeds it locks the file itself, so a link, "..", another
// home's way to it, a hard link or a bind mount of it all meet one lock. The
// lock is one byte SQLite never locks, held through a descriptor of its own,
// so it is the kernel's, ends with the process holding it and outlives every
// descriptor SQLite opens and closes on the file. A file not there yet is
// made first (empty, as a new history starts), and only a plain file of this
// user, reached without a link at its last name, is ever locked: the folder
// may be anyone's.

#include <sys/types.h>

#include <string>

#include "probe/FileDescriptor.h"

namespace lumetry {

class HistoryFileLock {
public:
    enum class Result {
        taken,   // this object holds it now
        held,    // another holder has it
        failed,  // it can't be made or used: see failure()
    };

    // Which file it is, whatever its name: the same for every name of one file.
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity&) const = default;
    };

    // The byte locked, for an open file description of the file; SQLite
    // locks the 512 bytes from 1 GiB on, and this one lies well past them.
    static constexpr off_t lockByte = 0x50000000;

    explicit HistoryFileLock(std::string historyFile);

    // Makes the missing folders above the history file, private as the store
    // makes them, and the file when it is missing, for this user alone;
    // makes a file of ours that others could read private, with the log and
    // index SQLite left beside it; and takes the lock unless another holds
    // it; never waits.
    Result tryLock();
    void unlock() { fd_.reset(); }
    // Whether someone holds the lock of the file `historyFile` names, asked
    // without taking it or making anything; false when that can't be told.
    static bool isHeld(const std::string& historyFile);

    // The history file's real path, known once tryLock found its folder:
    // every link, "." and ".." resolved as far as the path exists.
    const std::string& realPath() const { return realPath_; }
    // The file locked: its real path (the path as given, until it is known).
    const std::string& path() const { return realPath_.empty() ? historyFile_ : realPath_; }
    // The file's identity, known once tryLock opened it, taken or held.
    const Identity& identity() const { return identity_; }
    // Why the last tryLock failed, in words.
    const std::string& failure() const { return failure_; }

private:
    Result fail(std::string why);

    std::string historyFile_;
    std::string realPath_;
    Identity identity_;
    std::string failure_;
    FileDescriptor fd_;
};

}  // namespace lumetry
