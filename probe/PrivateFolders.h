#pragma once

#include <string>
#include <string_view>

namespace lumetry {

// Makes `folder` and every missing parent, each readable by the owner only;
// folders already there (links followed) are left as they are. Returns 0, or
// the errno value that stopped it (ENOTDIR when something other than a
// folder is in the way).
int makePrivateFolders(std::string_view folder);

// Whether `path` is a folder, links followed.
bool isFolder(const std::string& path);

}  // namespace lumetry
