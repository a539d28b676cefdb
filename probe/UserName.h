#pragma once

#include <sys/types.h>

#include <string>

namespace lumetry {

// The name of user `uid`, or "user UID" where it has none.
std::string userName(uid_t uid);

}  // namespace lumetry
