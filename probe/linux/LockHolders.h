#pragma once

// Who holds a lock on a file, as far as /proc tells. /proc/locks names the
// process that took each lock (flock, fcntl); for the lock of an open file
// description it names none, and the one that took an flock may have ended,
// leaving it to a child that kept the descriptor. For those, the fdinfo of
// the processes this user may look into (its own, or all for root) says
// which of them hold it.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "probe/FileSource.h"

namespace lumetry::LockHolders {

struct Holder {
    // 0 for a lock /proc can't tie to a process.
    pid_t pid = 0;
    // The user the process runs as; none where /proc doesn't say.
    std::optional<uid_t> user;
    // The file name of its program; empty where /proc doesn't say.
    std::string program;
    // A process's lock whose process /proc doesn't show: it ended as it was
    // looked at, or runs where this one can't see (another pid namespace, as
    // a container sharing the home). Such a lock dies with its process.
    bool unseen = false;
};

// The lock that was tried: an flock of the whole file, or, with `byte`, a
// write lock on that one byte taken with fcntl (a process's or an open file
// description's). Only a lock that stands in its way holds it: SQLite's own
// locks on a history file don't keep anyone from its one byte. With
// `everyLock`, any flock or fcntl lock on the file does, wherever it lies:
// SQLite locks many bytes of a history and its index.
struct Tried {
    std::optional<off_t> byte;
    bool everyLock = false;
};

// The holders of the locks on the file at `path` (a link at its last name
// not followed) that stand in the way of `tried`, one for each lock held,
// never one only waiting for it; one naming nobody (pid 0) stands for the
// locks /proc ties to no process this one may look into. A lock gone when
// /proc is read again has been let go, and is nobody's. Empty when none is
// held or the file can't be opened. /proc's files are read through `files`.
std::vector<Holder> of(const std::string& path, Tried tried = {}, const std::string& proc = "/proc",
                       const FileSource& files = FileSource());
// The same for the file open at `fd`, whatever name led to it.
std::vector<Holder> of(int fd, Tried tried = {}, const std::string& proc = "/proc",
                       const FileSource& files = FileSource());

// The file name of process `pid`'s program; empty where /proc doesn't say.
std::string programOf(pid_t pid, const std::string& proc = "/proc");

// The user of the first of `holders` that runs as another user than this
// process; none where /proc names none.
std::optional<uid_t> anotherUser(const std::vector<Holder>& holders);

// Whether a lock is held and no process of this user holds it: every
// process of ours can be looked into, so one /proc ties to none of them is
// someone else's. A process's lock whose process is unseen is nobody else's.
bool heldBySomeoneElse(const std::vector<Holder>& holders);

// The holder `described` names where nobody else holds the lock: the first
// process of ours, else the first unseen one; none where neither holds it.
std::optional<Holder> ours(const std::vector<Holder>& holders);

// Who holds it, in words to follow "locked by": "another user, NAME" where
// /proc names them, "another user" for someone else it doesn't name, else
// the first process of ours, "PROGRAM (pid N)", or an unseen one, "a program
// Lumetry can't see (pid N)"; empty when nobody does.
std::string described(const std::vector<Holder>& holders);

// What follows `described` where the holder is unseen and the lock stands in
// the way for good: where /proc hides other users' processes (hidepid), it
// may be another user's, and waiting never frees it.
std::string unseenMayBeAnotherUsers();

}  // namespace lumetry::LockHolders
