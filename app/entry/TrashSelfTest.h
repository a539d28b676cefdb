#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "probe/disk/TrashItem.h"
#include "probe/disk/TrashResult.h"

namespace lumetry {

// "--check-storage --trash-test": proves on the real machine that a folder in
// a scratch home goes to the Trash and lands there, and that a path outside
// the home is refused and left alone. Leaves nothing behind.
namespace TrashSelfTest {

struct Environment {
    std::string temporaryFolder;
    // Moves the items to the Trash for a trasher of `home` with no extra
    // protected paths.
    std::function<std::vector<TrashResult>(const std::string& home, const std::vector<TrashItem>& items)> trash;
    std::function<std::string()> uuid;
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
};

// 0 when every check passed, 1 after one failure line on standard error.
int run(const Environment& environment);

// The user's own Trash (in the data home of `userHome`), $TMPDIR or /tmp,
// standard output and error.
Environment systemEnvironment(const std::string& userHome);

// A random version-4 UUID in its 36-character upper-case form.
std::string randomUUID();

}  // namespace TrashSelfTest

}  // namespace lumetry
