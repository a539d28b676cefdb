/*
 * Turns one alert into the strings its list row shows. The lasted text is worked out against
 * `now`, so an alert that hasn't cleared gives a different result as the clock moves.
 */
#include "app/history/AlertRowText.h"

#include "core/base/Format.h"
#include "core/health/Resource.h"
#include "core/history/AlertDisplay.h"

namespace lumetry::AlertRowText {

Texts of(const AlertRow& row, Date now, const Calendar& calendar)
{
    Texts texts{
        .time = AlertDisplay::timeLabel(row.time, calendar),
        .type = std::string(title(row.resource)),
        .message = row.message,
        .lasted = Format::elapsed(AlertDisplay::lasted(row, now)),
    };
    if (row.cause) {
        const AlertDisplay::CauseParts parts = AlertDisplay::splitCause(*row.cause);
        texts.causeName = parts.name;
        texts.causeValue = parts.value;
    }
    // Left empty for an alert that hasn't cleared; AlertLine::spoken() then says "still
    // happening".
    if (row.cleared) texts.ended = "Ended " + AlertDisplay::timeLabel(*row.cleared, calendar);
    return texts;
}

}  // namespace lumetry::AlertRowText
