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

// Whether the list shows `app` for `search` as typed: its name or detail
// holds the search, trimmed, in any case; every app for an empty search.
bool matches(const AppUsage& app, std::string_view search);

// The apps that `matches` keeps, grouped by category and sorted by `sort`.
std::vector<AppGroup> groups(const std::vector<AppUsage>& apps, MonitorSort sort, std::string_view search);

// "running 2 days" for a developer tool outside any bundle that has run a day or more.
std::optional<std::string> longRunningLabel(const AppUsage& app, Date now);

}  // namespace lumetry::MonitorList
