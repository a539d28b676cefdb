#pragma once

namespace lumetry {

// Renames `from` (in folder `fromDir`) to `to` (in `toDir`) only while nothing
// at all, not even a dangling link, is at `to`; pass AT_FDCWD for plain
// paths. Returns 0, or the errno value: EEXIST when something is in the way.
// Where the file system can't promise that itself (some network and FUSE file
// systems), renameOverClaim takes over.
int renameNoReplace(int fromDir, const char* from, int toDir, const char* to);

// The same without the kernel's help: `to` is claimed with an exclusive
// create of the same kind as `from` (a folder, else an empty file) and `from`
// renamed over that claim, so only the claim can ever be replaced. A claim
// someone filled in meanwhile is never replaced (EEXIST).
int renameOverClaim(int fromDir, const char* from, int toDir, const char* to);

}  // namespace lumetry
