#pragma once

#include <memory>

#include "app/space/CleanerModel.h"
#include "core/storage/CleanPlan.h"

namespace lumetry {

// Built-in sample data of the quick-clean screen: a plan of five groups under
// "/Users/me", ready with every item ticked. The model never scans, removes
// or logs; every call builds a new plan and a new model.
namespace CleanerFixture {

inline constexpr const char* home = "/Users/me";

CleanPlan plan();
std::unique_ptr<CleanerModel> model();

}  // namespace CleanerFixture
}  // namespace lumetry
