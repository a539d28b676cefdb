#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Date.h"
#include "core/health/AppGroup.h"
#include "core/health/AppUsage.h"
#include "core/health/MonitorSort.h"

namespace lumetry::MonitorList {

double value(const AppUsage& app, MonitorSort sort);
std::string valueText(const AppUsage& app, MonitorSort sort, int coreCount);

// The apps matching `search` (in name, else in detail; case-insensitive),
// grouped by category and sorted by `sort`.
std::vector<AppGroup> groups(const std::vector<AppUsage>& apps, MonitorSort sort, std::string_view search);

// "running 2 days" for a developer tool outside any bundle that has run a day or more.
std::optional<std::string> longRunningLabel(const AppUsage& app, Date now);

}  // namespace lumetry::MonitorList
