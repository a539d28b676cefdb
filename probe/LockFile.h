#pragma once

// One holder at a time of a lock file, such as the running Lumetry's in each
// of its folders: an flock on a plain file of this user that nobody else may
// open, so nobody else can hold it. The lock is the kernel's and ends with
// the process holding it; the holder removes the file as it lets go, and a
// file left by one that ended without letting go is taken over. The file
// names its holder as Qt's lock files do (pid, program, host), so a Lumetry
// built on those tells a running holder from a file left behind.

#include <sys/types.h>

#include <string>

#include "probe/FileDescriptor.h"

namespace lumetry {

class LockFile {
public:
    enum class Result {
        taken,   // this object holds it now
        held,    // another holder has it
        failed,  // it can't be made or used: see failure()
    };

    explicit LockFile(std::string path);
    ~LockFile() { unlock(); }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Makes the file for this user alone when it is missing, makes one of
    // ours that others could open private, and takes the lock unless another
    // holds it; never waits. Another user's file, a link or anything but a
    // plain file is refused and left as it is.
    Result tryLock();
    // Lets go, removing the file this object holds.
    void unlock();

    const std::string& path() const { return path_; }
    // Why the last tryLock failed, in words.
    const std::string& failure() const { return failure_; }

private:
    std::string path_;
    std::string failure_;
    FileDescriptor fd_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace lumetry
