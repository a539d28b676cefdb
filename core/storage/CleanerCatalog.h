#pragma once

#include <vector>

#include "core/storage/CleanGroup.h"
#include "core/storage/PathProfile.h"

namespace lumetry {

// The fixed folders the quick clean offers: caches, old logs and developer
// build files that their tools make or download again.
namespace CleanerCatalog {

const std::vector<CleanGroup>& groups(PathProfile profile = currentPathProfile);

}  // namespace CleanerCatalog
}  // namespace lumetry
