#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/Date.h"
#include "core/history/AlertRow.h"
#include "core/history/Calendar.h"

// Wording of the alerts list: day groups, day and clock labels, how long an
// alert's red run lasted, and its cause split into app name and value.
namespace lumetry::AlertDisplay {

struct Group {
    std::string label;           // the day label shared by its rows
    std::vector<AlertRow> rows;  // in the order given

    bool operator==(const Group&) const = default;
};

struct CauseParts {
    std::string name;
    std::optional<std::string> value;

    bool operator==(const CauseParts&) const = default;
};

// Runs of rows with equal day labels of their send time, in the given order.
std::vector<Group> groups(const std::vector<AlertRow>& rows, Date now, const Calendar& calendar);
// "Today", "Yesterday" or the date as "Mon 8 Mar".
std::string dayLabel(Date date, Date now, const Calendar& calendar);
std::string timeLabel(Date date, const Calendar& calendar);
// Seconds from the red run's start to its clear (or now); never negative.
double lasted(const AlertRow& row, Date now);
// "Activity Monitor 2.1 GB" gives "Activity Monitor" and "2.1 GB"; a cause
// without a trailing number is all name.
CauseParts splitCause(const std::string& cause);

}  // namespace lumetry::AlertDisplay
