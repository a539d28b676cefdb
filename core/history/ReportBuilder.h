#pragma once

#include <vector>

#include "core/base/Date.h"
#include "core/history/Calendar.h"
#include "core/history/DayRow.h"
#include "core/history/HistoryReport.h"

// The weekly report from stored day rows.
namespace lumetry::ReportBuilder {

// Days of last week that must have rows before the weeks are compared.
inline constexpr int minimumComparisonDays = 3;
// The least rise of problem time that the week-on-week tip reports.
inline constexpr double quietChange = 300;

// Rows may come in any order and from any days; those outside the last 14
// local days (today included) are ignored.
HistoryReport build(const std::vector<DayRow>& days, Date now, const Calendar& calendar);

}  // namespace lumetry::ReportBuilder
