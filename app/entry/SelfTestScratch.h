#pragma once

#include <string>

namespace lumetry {

// What the storage self-tests share: where their scratch folders go, how they
// are removed again, and how a folder they moved is recognised in the Trash
// before anything there is deleted.
namespace SelfTestScratch {

// $TMPDIR when absolute, else /tmp, without a trailing slash.
std::string temporaryFolder();

// Whether anything, a dangling link included, lies at `path`.
bool exists(const std::string& path);

// Removes the scratch root through descriptors, ignoring every error. The
// temporary folder may be reached through a link; the root itself never is.
void removeScratch(const std::string& root);

// The moved folder as the test put it: an absolute path directly in a trash's
// files/ with its .trashinfo, still a folder, named after the folder it was.
bool landedInTrash(const std::string& path, const std::string& originalName);

}  // namespace SelfTestScratch

}  // namespace lumetry
