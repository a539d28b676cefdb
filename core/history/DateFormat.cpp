/*
 * Turns a point in time into short English text. Each public function splits the date into
 * calendar components once, then joins numbers with words from fixed tables, so hour, day and
 * weekday in one string come from the same local moment.
 */
#include "core/history/DateFormat.h"

#include <array>
#include <string_view>

namespace lumetry::DateFormat {

namespace {

// Zero-based, while the calendar counts weekdays from 1 for Sunday; hence the minus one in
// weekdayName.
constexpr std::array<std::string_view, 7> weekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Hours 0 and 12 both print as 12, and 15 prints as 3.
int hour12(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }
std::string_view marker(int hour) { return hour < 12 ? "am" : "pm"; }

std::string weekdayName(const Calendar::Components& c)
{
    // The range test keeps the index inside the table; any other weekday gives empty text.
    return std::string(c.weekday >= 1 && c.weekday <= 7 ? weekdays[c.weekday - 1] : "");
}
std::string monthName(const Calendar::Components& c)
{
    return std::string(c.month >= 1 && c.month <= 12 ? months[c.month - 1] : "");
}

}  // namespace

std::string clockTime(Date date, const Calendar& calendar)
{
    const Calendar::Components c = calendar.components(date);
    // Minute 7 must become "07", or 3:07 would print as 3:7.
    const std::string minutes = (c.minute < 10 ? "0" : "") + std::to_string(c.minute);
    return std::to_string(hour12(c.hour)) + ":" + minutes + " " + std::string(marker(c.hour));
}

std::string wholeHour(Date date, const Calendar& calendar)
{
    const Calendar::Components c = calendar.components(date);
    return std::to_string(hour12(c.hour)) + " " + std::string(marker(c.hour));
}

std::string weekday(Date date, const Calendar& calendar) { return weekdayName(calendar.components(date)); }

std::string dayMonth(Date date, const Calendar& calendar)
{
    const Calendar::Components c = calendar.components(date);
    return std::to_string(c.day) + " " + monthName(c);
}

std::string weekdayDayMonth(Date date, const Calendar& calendar)
{
    const Calendar::Components c = calendar.components(date);
    return weekdayName(c) + " " + std::to_string(c.day) + " " + monthName(c);
}

}  // namespace lumetry::DateFormat
