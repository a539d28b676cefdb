#pragma once

#include <string_view>

namespace lumetry {

// Writes all of `text` to `fd`, going on after interruptions. Returns 0, or
// the errno value of the write that failed (EIO when one wrote nothing
// without saying why).
int writeAll(int fd, std::string_view text);

}  // namespace lumetry
