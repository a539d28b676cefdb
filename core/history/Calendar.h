#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/Date.h"

namespace lumetry {

// The Gregorian calendar of one time zone: what history uses for local days,
// clock times and day arithmetic. Callers choose the zone (the user's own in
// the application, a fixed one in tests); nothing here reads the environment.
// Copies share one immutable zone, so a Calendar may be read from any thread.
class Calendar {
public:
    // Local components of a moment. `weekday` is 1 for Sunday to 7 for Saturday.
    struct Components {
        int year = 0;
        int month = 0;  // 1 to 12
        int day = 0;    // 1 to 31
        int hour = 0;   // 0 to 23
        int minute = 0;
        double second = 0;
        int weekday = 0;

        bool operator==(const Components&) const = default;
    };

    // None for a zone id the time-zone database does not know.
    static std::optional<Calendar> named(std::string_view timeZoneId);
    static Calendar utc();

    const std::string& timeZoneId() const;

    Components components(Date date) const;
    bool isSameDay(Date a, Date b) const;
    // The same wall-clock time `days` local days later (earlier when negative);
    // a time skipped by a clock change moves forward. None when out of range.
    std::optional<Date> addingDays(Date date, int days) const;
    // End of the local clock hour that holds `date`.
    std::optional<Date> endOfHour(Date date) const;

private:
    struct Zone;
    explicit Calendar(std::shared_ptr<const Zone> zone);
    double offsetSeconds(Date date) const;

    std::shared_ptr<const Zone> zone_;
};

}  // namespace lumetry
