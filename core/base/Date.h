#pragma once

#include <compare>

namespace lumetry {

// A moment as seconds since 1 January 1970 (UTC). There is no "now" here:
// callers read the clock and pass the moment in.
struct Date {
    double secondsSince1970 = 0;

    // Seconds between 1970-01-01 and 2001-01-01, the epoch of saved scans.
    static constexpr double referenceDateOffset = 978'307'200.0;

    static constexpr Date fromSecondsSinceReferenceDate(double seconds) { return Date{seconds + referenceDateOffset}; }
    constexpr double secondsSinceReferenceDate() const { return secondsSince1970 - referenceDateOffset; }

    // Seconds from `earlier` to this moment; negative when this one is earlier.
    constexpr double secondsSince(Date earlier) const { return secondsSince1970 - earlier.secondsSince1970; }
    constexpr Date adding(double seconds) const { return Date{secondsSince1970 + seconds}; }

    friend constexpr double operator-(Date a, Date b) { return a.secondsSince(b); }
    friend constexpr Date operator+(Date d, double seconds) { return d.adding(seconds); }
    friend constexpr Date operator-(Date d, double seconds) { return d.adding(-seconds); }
    constexpr Date& operator+=(double seconds)
    {
        secondsSince1970 += seconds;
        return *this;
    }

    constexpr bool operator==(const Date&) const = default;
    constexpr auto operator<=>(const Date&) const = default;
};

}  // namespace lumetry
