#pragma once

#include <sys/fsuid.h>
#include <sys/types.h>

namespace lumetry {

// The user the kernel checks this thread's file access as: the effective
// user, unless the thread changed its file-system user. Whose a file is, for
// what may be done with it, is told against this. Asking with an id no user
// has changes nothing and answers the current one.
inline uid_t filesUser() { return static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))); }

}  // namespace lumetry
