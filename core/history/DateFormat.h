#pragma once

#include <string>

#include "core/base/Date.h"
#include "core/history/Calendar.h"

// Dates as history and alerts print them: fixed English whatever the
// user's locale, in the calendar's time zone.
namespace lumetry::DateFormat {

std::string clockTime(Date date, const Calendar& calendar);        // "3:07 pm"
std::string wholeHour(Date date, const Calendar& calendar);        // "6 am"
std::string weekday(Date date, const Calendar& calendar);          // "Mon"
std::string dayMonth(Date date, const Calendar& calendar);         // "8 Mar"
std::string weekdayDayMonth(Date date, const Calendar& calendar);  // "Mon 8 Mar"

}  // namespace lumetry::DateFormat
