#pragma once

#include <memory>

#include "app/space/CleanerModel.h"
#include "core/storage/CleanPlan.h"
#include "core/storage/PathProfile.h"

namespace lumetry {

// Built-in sample data of the quick-clean screen: a plan of five groups under
// "/Users/me", ready with every item ticked, less the groups the profile's
// catalogue doesn't have (Linux has no old logs or Xcode files). The model
// never scans, removes or logs; every call builds a new plan and a new model.
namespace CleanerFixture {

inline constexpr const char* home = "/Users/me";

CleanPlan plan(PathProfile profile = currentPathProfile);
std::unique_ptr<CleanerModel> model(PathProfile profile = currentPathProfile);

}  // namespace CleanerFixture
}  // namespace lumetry
