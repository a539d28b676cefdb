#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace lumetry::test {

// A lock held from a child process of user `uid` for as long as this object
// lives: `take` takes it in the child and says whether it could. With
// `thenSleep` the child then runs sleep(1) for ten minutes, holding it through the
// descriptors it keeps open.
class HeldByAChild {
public:
    HeldByAChild(uid_t uid, const std::function<bool()>& take, bool thenSleep = false)
    {
        int ready[2];
        if (::pipe(ready) != 0) return;
        if (::pipe(done_) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(done_[1]);
            if (uid != ::geteuid() && (::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0)) ::_exit(1);
            if (!take()) ::_exit(2);
            if (::write(ready[1], "r", 1) != 1) ::_exit(3);
            if (thenSleep) {
                ::execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
                ::_exit(4);
            }
            pollfd end{done_[0], POLLIN, 0};
            ::poll(&end, 1, 60000);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done_[0]);
        pollfd taken{ready[0], POLLIN, 0};
        char byte = 0;
        ready_ = pid_ > 0 && ::poll(&taken, 1, 10000) == 1 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~HeldByAChild()
    {
        if (done_[1] >= 0) ::close(done_[1]);
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    HeldByAChild(const HeldByAChild&) = delete;
    HeldByAChild& operator=(const HeldByAChild&) = delete;

    bool ready() const { return ready_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int done_[2] = {-1, -1};
    bool ready_ = false;
};

// The ways a process holds a lock on a file: an flock, a process's fcntl
// lock, an open file description's.
enum class LockKind { flock, process, description };

// Takes a shared lock of `kind` over the whole file at `path`, or over the
// `length` bytes from `start` for an fcntl lock, opened for reading alone (as
// anyone who may read it can), and keeps the descriptor.
inline bool lockForReading(const std::string& path, LockKind kind, off_t start = 0, off_t length = 0)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    if (kind == LockKind::flock) return ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    struct flock bytes {};
    bytes.l_type = F_RDLCK;
    bytes.l_whence = SEEK_SET;
    bytes.l_start = start;
    bytes.l_len = length;
    return ::fcntl(fd, kind == LockKind::process ? F_SETLK : F_OFD_SETLK, &bytes) == 0;
}

}  // namespace lumetry::test
