#pragma once

#include "core/history/Calendar.h"

namespace lumetry {

// The calendar of the user's own time zone ($TZ, else the system's setting).
namespace LocalCalendar {

// Falls back to UTC when the zone cannot be told.
Calendar current();

}  // namespace LocalCalendar

}  // namespace lumetry
