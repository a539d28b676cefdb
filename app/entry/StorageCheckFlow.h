#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace lumetry {

// "--check-storage --flow-test": the disk-space screen's whole delete path
// without a window. A space map model scans a scratch home; a folder in the
// rings is deleted as the screen deletes it, confirmed and moved to the
// Trash; the tree, the rings and the total shrink; a second delete works
// while the first result still shows; the focus lands on the parent; the
// saved scan forgets the folder and a new scan does not bring it back. The
// data folder in use is refused from the list, and (without root's rights) a
// folder holding one that can't be opened is refused by the move.
// Leaves nothing behind, in the scratch folder or in the Trash.
namespace StorageCheckFlow {

struct Environment {
    std::string temporaryFolder;
    std::function<std::string()> uuid;
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
    // Seconds of each wait's limit, scaled (tests shorten them).
    double waitScale = 1.0;
};

// 0 when every step passed, 1 after one failure line. Main thread only; it
// makes the event loop's application object when there is none.
int run(const Environment& environment);

Environment systemEnvironment();

// Deletes a folder the test moved, and its .trashinfo, only when `location`
// is an absolute path directly in a trash's files/ folder, names a folder
// and begins with `originalName`; anything else is left alone (false).
bool eraseMoved(const std::string& location, const std::string& originalName);

}  // namespace StorageCheckFlow

}  // namespace lumetry
