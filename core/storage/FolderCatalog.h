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

// Whether a folder is cleanable, kept with what matching the folders inside
// it needs.
struct Standing {
    bool cleanable = false;
    // Inside the home folder and deeper than every row with a place of its
    // own: a folder inside is matched by its name alone.
    bool byName = false;
    bool anywhereRows = false;  // rows found at any depth may match inside
};

// The same answer as isCleanable(path, home).
Standing standing(std::string_view path, std::string_view home, PathProfile profile = currentPathProfile);
// The standing of `name` inside a folder of standing `folder` (for the same
// home), from that alone, exactly as standing() would find it on the joined
// path; none where it can't be told without the path (a folder not deep
// enough, a name that isn't one plain component).
std::optional<Standing> inside(const Standing& folder, std::string_view name, PathProfile profile = currentPathProfile);

}  // namespace FolderCatalog
}  // namespace lumetry
