#pragma once

#include <string>

#include "core/storage/StorageCategory.h"

namespace lumetry {

// One known folder: a path below the home folder ("Library/Caches"), a single
// folder name found at any depth (`anywhere`), or an absolute path ("/usr").
struct FolderEntry {
    std::string path;
    std::string explanation;
    StorageCategory category = StorageCategory::other;
    bool cleanable = false;  // its contents may be deleted for good
    bool anywhere = false;

    bool operator==(const FolderEntry&) const = default;
};

}  // namespace lumetry
