#pragma once

#include <memory>

#include "app/history/ReportModel.h"
#include "core/base/Date.h"
#include "core/history/Calendar.h"

namespace lumetry {

// Two weeks of sample day rows for screenshots, this week a little worse than
// the last; the days are those of `now` and the 13 before it in `calendar`.
namespace ReportFixture {

std::vector<DayRow> days(Date now, const Calendar& calendar);
std::unique_ptr<ReportModel> model(Date now, const Calendar& calendar);

}  // namespace ReportFixture

}  // namespace lumetry
