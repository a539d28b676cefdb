/*
 * Builds a day's text key from calendar components, zero-padding so that March sorts before
 * October.
 */
#include "core/history/DayRow.h"

#include <cstdio>

namespace lumetry {

std::string DayRow::key(Date date, const Calendar& calendar)
{
    const Calendar::Components c = calendar.components(date);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
    return text;
}

}  // namespace lumetry
