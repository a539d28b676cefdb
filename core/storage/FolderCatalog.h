#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/FolderEntry.h"
#include "core/storage/PathProfile.h"
#include "core/storage/StorageCategory.h"

namespace lumetry {

// The folders that fill a disk and what they are. Every answer comes from the
// row that matches a path best; nothing here touches the disk.
namespace FolderCatalog {

const std::vector<FolderEntry>& entries(PathProfile profile = currentPathProfile);

// A path outside the home folder is `system`; inside it, the best row's
// category, or `other` when no row matches.
StorageCategory category(std::string_view path, std::string_view home, PathProfile profile = currentPathProfile);

// Only for a path that is exactly a known folder.
std::optional<std::string> explanation(std::string_view path, std::string_view home,
                                       PathProfile profile = currentPathProfile);

// Whether the path lies in a folder whose contents may be deleted for good.
bool isCleanable(std::string_view path, std::string_view home, PathProfile profile = currentPathProfile);

}  // namespace FolderCatalog
}  // namespace lumetry
