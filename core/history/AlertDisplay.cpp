/*
 * Prepares alert rows for display. groups() labels each row through dayLabel() and opens a group
 * when the label changes, while splitCause() tries the spaces of a cause until isValue() accepts
 * what follows. The current time and the calendar come from the caller, and no state is kept.
 */
#include "core/history/AlertDisplay.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/history/DateFormat.h"

namespace lumetry::AlertDisplay {

namespace {

constexpr std::array<std::string_view, 7> lineTerminators{"\n", "\v", "\f", "\r", "\u0085", "\u2028", "\u2029"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number with an optional decimal part, then optionally a unit after an
// optional space: "2.1 GB", "180%", "12".
bool isValue(std::string_view v)
{
    std::size_t i = 0;
    // Moves the shared `i` past a run of digits and tells whether there was one, so "2." and ".5"
    // both fail.
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < v.size() && isDigit(v[i])) ++i;
        return i > from;
    };
    if (!digits()) return false;
    if (i < v.size() && v[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    std::string_view unit = v.substr(i);
    if (unit.empty()) return true;
    // Only one space is dropped: "12 " leaves an empty unit and "2  GB" one that starts with a
    // space, and neither is in the list.
    if (unit.front() == ' ') unit.remove_prefix(1);
    constexpr std::array<std::string_view, 6> units{"GB", "MB", "KB/s", "MB/s", "KB", "%"};
    return std::find(units.begin(), units.end(), unit) != units.end();
}

}  // namespace

std::string dayLabel(Date date, Date now, const Calendar& calendar)
{
    if (calendar.isSameDay(date, now)) return "Today";
    // Steps back one calendar day, not 24 hours, so a clock change does not shift the label. If
    // that day is out of range, the dated label is used.
    if (const std::optional<Date> yesterday = calendar.addingDays(now, -1);
        yesterday && calendar.isSameDay(date, *yesterday)) {
        return "Yesterday";
    }
    return DateFormat::weekdayDayMonth(date, calendar);
}

std::string timeLabel(Date date, const Calendar& calendar) { return DateFormat::clockTime(date, calendar); }

std::vector<Group> groups(const std::vector<AlertRow>& rows, Date now, const Calendar& calendar)
{
    std::vector<Group> out;
    for (const AlertRow& row : rows) {
        std::string label = dayLabel(row.time, now, calendar);
        // Only the last group is compared, so rows labelled Today, Yesterday, Today give three
        // groups.
        if (out.empty() || out.back().label != label) out.push_back(Group{std::move(label), {}});
        out.back().rows.push_back(row);
    }
    return out;
}

double lasted(const AlertRow& row, Date now)
{
    const double seconds = row.cleared.value_or(now) - row.started;
    // A clock set back can put the end before the start, which counts as 0 seconds.
    return seconds > 0 ? seconds : 0;
}

CauseParts splitCause(const std::string& cause)
{
    const CauseParts whole{cause, std::nullopt};
    // The end of the text may sit before one final line break, as in a
    // regular expression's "$"; any other line break stops a match.
    std::string_view body = cause;
    // The pair goes first: taking only "\n" would leave "\r" in the body, and the cause would come
    // back unsplit.
    if (body.ends_with("\r\n")) {
        body.remove_suffix(2);
    } else {
        for (std::string_view t : lineTerminators) {
            if (body.ends_with(t)) {
                body.remove_suffix(t.size());
                break;
            }
        }
    }
    for (std::string_view t : lineTerminators) {
        if (body.find(t) != std::string_view::npos) return whole;
    }
    // The longest name that still leaves a valid value wins.
    for (std::size_t p = body.size(); p-- > 1;) {
        if (body[p] != ' ') continue;
        const std::string_view value = body.substr(p + 1);
        // In "Activity Monitor 2.1 GB" the scan from the end rejects "GB", then accepts "2.1 GB".
        // It stops before position 0, so the name is never empty.
        if (isValue(value)) return CauseParts{std::string(body.substr(0, p)), std::string(value)};
    }
    return whole;
}

}  // namespace lumetry::AlertDisplay
