#pragma once

// Where a history screen or model takes its calendar from each time it reads
// or redraws: in the application the user's zone as it is at that moment, so
// a change of time zone shows at the next read without a restart.
//     HistoryScreen screen(&model, LocalCalendar::current);

#include <functional>

#include "core/history/Calendar.h"

namespace lumetry {

using CalendarSource = std::function<Calendar()>;

// Always the one calendar given: samples and tests.
inline CalendarSource fixedCalendar(Calendar calendar)
{
    return [calendar] { return calendar; };
}

}  // namespace lumetry
