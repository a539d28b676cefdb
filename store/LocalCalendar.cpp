/*
 * Asks ICU for the host's time zone and builds the calendar from its ID.
 */
#include "store/LocalCalendar.h"

#include <memory>
#include <string>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace lumetry::LocalCalendar {

Calendar current()
{
    // The caller owns the zone ICU returns, hence the unique_ptr.
    std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    if (!host) return Calendar::utc();
    icu::UnicodeString id;
    host->getID(id);
    std::string utf8;
    id.toUTF8String(utf8);
    return Calendar::named(utf8).value_or(Calendar::utc());
}

}  // namespace lumetry::LocalCalendar
