#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace lumetry::test {

// Another process in the middle of recovering a database's write-ahead log, as
// after a crash: it holds the log's write, checkpoint and recovery locks (bytes
// 120 to 122 of the "-shm" index) while the index header's two copies differ.
// Until it is done no connection can begin even to read: each waits out its
// busy timeout and gets SQLITE_BUSY_RECOVERY. A lock by another connection in
// the same process wouldn't do, and neither would a plain write lock, which
// readers of a write-ahead log never wait for.
class HeldRecovery {
public:
    explicit HeldRecovery(const std::string& database)
    {
        if (pipe(ready_) != 0 || pipe(release_) != 0) throw std::runtime_error("no pipe");
        child_ = fork();
        if (child_ < 0) throw std::runtime_error("no fork");
        if (child_ == 0) hold((database + "-shm").c_str());
        close(ready_[1]);
        close(release_[0]);
        char held = 0;
        if (read(ready_[0], &held, 1) != 1 || held != '1') throw std::runtime_error("the recovery lock wasn't taken");
    }
    ~HeldRecovery() { release(); }
    HeldRecovery(const HeldRecovery&) = delete;
    HeldRecovery& operator=(const HeldRecovery&) = delete;

    // The index as it was, and the locks let go.
    void release()
    {
        if (child_ <= 0) return;
        close(release_[1]);
        close(ready_[0]);
        int status = 0;
        waitpid(child_, &status, 0);
        child_ = -1;
    }

private:
    // In the forked child: system calls only, then _exit.
    [[noreturn]] void hold(const char* index)
    {
        close(ready_[0]);
        close(release_[1]);
        const int fd = open(index, O_RDWR | O_CLOEXEC);
        struct flock locks {};
        locks.l_type = F_WRLCK;
        locks.l_whence = SEEK_SET;
        locks.l_start = 120;
        locks.l_len = 3;
        // The iChange field of the header's second copy.
        constexpr off_t changed = 48 + 8;
        unsigned char was = 0;
        if (fd < 0 || fcntl(fd, F_SETLKW, &locks) != 0 || pread(fd, &was, 1, changed) != 1) _exit(1);
        const unsigned char torn = was ^ 0xFF;
        if (pwrite(fd, &torn, 1, changed) != 1) _exit(1);
        if (write(ready_[1], "1", 1) != 1) _exit(1);
        char ignored = 0;
        while (read(release_[0], &ignored, 1) > 0) {}
        const bool restored = pwrite(fd, &was, 1, changed) == 1;
        _exit(restored ? 0 : 1);
    }

    pid_t child_ = -1;
    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
};

}  // namespace lumetry::test
