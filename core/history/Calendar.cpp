#include "core/history/Calendar.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace lumetry {

struct Calendar::Zone {
    std::unique_ptr<icu::TimeZone> tz;
    std::string id;
};

namespace {

constexpr double secondsPerDay = 86'400;
// Beyond this the civil-date arithmetic below would overflow its day count.
constexpr double farSeconds = 1e14;
// Days beyond that reach far past it.
constexpr int maxDays = 100'000'000;

struct Civil {
    int year;
    int month;
    int day;
    int weekday;
};

Civil civilFromDays(long long days)
{
    using namespace std::chrono;
    const sys_days sd{std::chrono::days{days}};
    const year_month_day ymd{sd};
    return Civil{int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())),
                 int(weekday{sd}.c_encoding()) + 1};
}

}  // namespace

Calendar::Calendar(std::shared_ptr<const Zone> zone) : zone_(std::move(zone)) {}

std::optional<Calendar> Calendar::named(std::string_view timeZoneId)
{
    const icu::UnicodeString id =
        icu::UnicodeString::fromUTF8(icu::StringPiece(timeZoneId.data(), static_cast<int32_t>(timeZoneId.size())));
    std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(id));
    if (!tz) return std::nullopt;
    // An id the database lacks comes back as the "unknown" zone.
    icu::UnicodeString got;
    icu::UnicodeString unknown;
    tz->getID(got);
    icu::TimeZone::getUnknown().getID(unknown);
    if (got == unknown) return std::nullopt;
    auto zone = std::make_shared<Zone>();
    zone->tz = std::move(tz);
    zone->id = std::string(timeZoneId);
    return Calendar(std::move(zone));
}

Calendar Calendar::utc()
{
    static const Calendar shared = *named("Etc/UTC");
    return shared;
}

const std::string& Calendar::timeZoneId() const { return zone_->id; }

double Calendar::offsetSeconds(Date date) const
{
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone_->tz->getOffset(date.secondsSince1970 * 1000.0, false, raw, dst, status);
    if (U_FAILURE(status)) return 0;
    return (raw + dst) / 1000.0;
}

Calendar::Components Calendar::components(Date date) const
{
    double local = date.secondsSince1970 + offsetSeconds(date);
    if (!std::isfinite(local) || std::fabs(local) > farSeconds) local = 0;
    const double dayNumber = std::floor(local / secondsPerDay);
    const double ofDay = local - dayNumber * secondsPerDay;
    const Civil c = civilFromDays(static_cast<long long>(dayNumber));
    const int wholeSeconds = static_cast<int>(ofDay);
    return Components{.year = c.year,
                      .month = c.month,
                      .day = c.day,
                      .hour = wholeSeconds / 3600,
                      .minute = (wholeSeconds / 60) % 60,
                      .second = ofDay - (wholeSeconds / 60) * 60,
                      .weekday = c.weekday};
}

bool Calendar::isSameDay(Date a, Date b) const
{
    const Components x = components(a);
    const Components y = components(b);
    return x.year == y.year && x.month == y.month && x.day == y.day;
}

std::optional<Date> Calendar::addingDays(Date date, int days) const
{
    if (!std::isfinite(date.secondsSince1970) || std::fabs(date.secondsSince1970) > farSeconds) return std::nullopt;
    if (std::abs(days) > maxDays) return std::nullopt;
    // ICU keeps milliseconds; the rest of the second is carried over as it is.
    const double ms = date.secondsSince1970 * 1000.0;
    const double wholeMs = std::floor(ms);
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(*zone_->tz, status);
    // Proleptic, as components() counts days; ICU would switch to Julian dates before 1582.
    calendar.setGregorianChange(-std::numeric_limits<double>::max(), status);
    // A wall time skipped by a clock change moves forward (ICU's default); a
    // repeated one takes its first occurrence.
    calendar.setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    calendar.setTime(wholeMs, status);
    // Moving the day and keeping the clock fields names the same wall time on
    // the later day, which ICU then finds in the zone. (Its add() instead adds
    // whole days of elapsed time and repairs the clock time after, which lands
    // an hour off after a two-step change and a day off where a zone skipped
    // or repeated a date.)
    calendar.set(UCAL_DATE, calendar.get(UCAL_DATE, status) + days);
    const double result = calendar.getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return Date{(result + (ms - wholeMs)) / 1000.0};
}

std::optional<Date> Calendar::endOfHour(Date date) const
{
    const double offset = offsetSeconds(date);
    const double local = date.secondsSince1970 + offset;
    if (!std::isfinite(local)) return std::nullopt;
    const double hourStart = std::floor(local / 3600.0) * 3600.0;
    return Date{hourStart + 3600.0 - offset};
}

}  // namespace lumetry
