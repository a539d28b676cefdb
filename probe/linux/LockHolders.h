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

namespace lumetry::LockHolders {

struct Holder {
    // 0 for a lock /proc can't tie to a process.
    pid_t pid = 0;
    // The user the process runs as; none where /proc doesn't say.
    std::optional<uid_t> user;
    // The file name of its program; empty where /proc doesn't say.
    std::string program;
};

// The lock that was tried: an flock of the whole file, or, with `byte`, a
// write lock on that one byte taken with fcntl (a process's or an open file
// description's). Only a lock that stands in its way holds it: SQLite's own
// locks on a history file don't keep anyone from its one byte.
struct Tried {
    std::optional<off_t> byte;
};

// The holders of the locks on the file at `path` (a link at its last name
// not followed) that stand in the way of `tried`, one for each lock held,
// never one only waiting for it. Empty when none is held or the file can't
// be opened.
std::vector<Holder> of(const std::string& path, Tried tried = {}, const std::string& proc = "/proc");

// The file name of process `pid`'s program; empty where /proc doesn't say.
std::string programOf(pid_t pid, const std::string& proc = "/proc");

// The name of user `uid`, or "user UID" where it has none.
std::string userName(uid_t uid);

// The user of the first of `holders` that runs as another user than this
// process; none where /proc names none.
std::optional<uid_t> anotherUser(const std::vector<Holder>& holders);

}  // namespace lumetry::LockHolders
