#include "core/history/Calendar.h"

#include <chrono>
#include <cmath>

#include <unicode/basictz.h>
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

struct Civil {
    int year;
    int month;
    int day;
    int weekday;
};

Civil civilFromDays(long long days) {
    using namespace std::chrono;
    const sys_days sd{std::chrono::days{days}};
    const year_month_day ymd{sd};
    return Civil{int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())),
                 int(weekday{sd}.c_encoding()) + 1};
}

long long daysFromCivil(int y, int m, int d) {
    using namespace std::chrono;
    const sys_days sd{year{y} / month{unsigned(m)} / day{unsigned(d)}};
    return sd.time_since_epoch().count();
}

}  // namespace

Calendar::Calendar(std::shared_ptr<const Zone> zone) : zone_(std::move(zone)) {}

std::optional<Calendar> Calendar::named(std::string_view timeZoneId) {
    const icu::UnicodeString id = icu::UnicodeString::fromUTF8(
        icu::StringPiece(timeZoneId.data(), static_cast<int32_t>(timeZoneId.size())));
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

Calendar Calendar::utc() {
    static const Calendar shared = *named("Etc/UTC");
    return shared;
}

const std::string& Calendar::timeZoneId() const { return zone_->id; }

double Calendar::offsetSeconds(Date date) const {
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone_->tz->getOffset(date.secondsSince1970 * 1000.0, false, raw, dst, status);
    if (U_FAILURE(status)) return 0;
    return (raw + dst) / 1000.0;
}

Calendar::Components Calendar::components(Date date) const {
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

bool Calendar::isSameDay(Date a, Date b) const {
    const Components x = components(a);
    const Components y = components(b);
    return x.year == y.year && x.month == y.month && x.day == y.day;
}

std::optional<Date> Calendar::addingDays(Date date, int days) const {
    const double local = date.secondsSince1970 + offsetSeconds(date);
    if (!std::isfinite(local) || std::fabs(local) > farSeconds) return std::nullopt;
    const double ofDay = local - std::floor(local / secondsPerDay) * secondsPerDay;
    const Components c = components(date);
    const long long target = daysFromCivil(c.year, c.month, c.day) + days;
    const double targetLocalMs = (static_cast<double>(target) * secondsPerDay + ofDay) * 1000.0;

    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    if (auto* basic = dynamic_cast<const icu::BasicTimeZone*>(zone_->tz.get())) {
        // A skipped wall time is read with the offset before the change, which
        // moves it forward; a repeated one takes its first occurrence.
        basic->getOffsetFromLocal(targetLocalMs, UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_FORMER, raw,
                                  dst, status);
    } else {
        zone_->tz->getOffset(targetLocalMs, true, raw, dst, status);
    }
    if (U_FAILURE(status)) return std::nullopt;
    return Date{(targetLocalMs - raw - dst) / 1000.0};
}

std::optional<Date> Calendar::endOfHour(Date date) const {
    const double offset = offsetSeconds(date);
    const double local = date.secondsSince1970 + offset;
    if (!std::isfinite(local)) return std::nullopt;
    const double hourStart = std::floor(local / 3600.0) * 3600.0;
    return Date{hourStart + 3600.0 - offset};
}

}  // namespace lumetry
