#pragma once

#include <string>
#include <vector>

#include "core/base/Date.h"
#include "core/health/Resource.h"
#include "core/history/Calendar.h"
#include "core/history/Cause.h"

namespace lumetry {

// One calendar day of one resource (a row of `days`); (day, resource) is its identity.
struct DayRow {
    std::string day;  // "YYYY-MM-DD" of the local date
    Resource resource = Resource::memory;
    double strainSeconds = 0;
    double problemSeconds = 0;
    std::vector<Cause> causes;  // at most five, most seconds first

    // "%04d-%02d-%02d" of the date's local year, month and day; keys of
    // four-digit years sort as text in date order.
    static std::string key(Date date, const Calendar& calendar);

    bool operator==(const DayRow&) const = default;
};

}  // namespace lumetry
