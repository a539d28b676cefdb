#pragma once

// One Lumetry at a time writes a history file, however its path is spelled:
// whoever records into it or seeds it holds a lock file beside it, named after
// the file's real path ("history.sqlite.lock"), so a link to the file or to a
// folder above it, "..", or another home's way to it all meet one lock. The
// folder may be anyone's (a shared or temporary one): the lock file is never
// followed through a link, used only while it is a plain file, and left in
// place, so the lock is the kernel's and ends with the process holding it.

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

    explicit HistoryFileLock(std::string historyFile);

    // Makes the missing folders above the history file, private as the store
    // makes them, and takes the lock unless another holds it; never waits.
    Result tryLock();
    void unlock() { fd_.reset(); }

    // The history file's real path, known once tryLock found its folder:
    // every link, "." and ".." resolved as far as the path exists.
    const std::string& realPath() const { return realPath_; }
    // The lock file: the real path and ".lock" (the path as given, until it is known).
    std::string lockPath() const;
    // Why the last tryLock failed, in words.
    const std::string& failure() const { return failure_; }

private:
    Result fail(std::string why);

    std::string historyFile_;
    std::string realPath_;
    std::string failure_;
    FileDescriptor fd_;
};

}  // namespace lumetry
