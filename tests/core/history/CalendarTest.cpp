#include "core/history/Calendar.h"

#include <gtest/gtest.h>

#include "core/history/DayRow.h"

namespace lumetry {
namespace {

// 2024-03-05 00:30 in New York (UTC-5) is 05:30 UTC.
constexpr Date march5NewYork0030{1'709'616'600};

TEST(CalendarTest, UnknownZoneIsRefused)
{
    EXPECT_FALSE(Calendar::named("Mars/Olympus_Mons"));
    EXPECT_FALSE(Calendar::named(""));
    ASSERT_TRUE(Calendar::named("Asia/Kolkata"));
    EXPECT_EQ(Calendar::named("Asia/Kolkata")->timeZoneId(), "Asia/Kolkata");
}

TEST(CalendarTest, LocalComponentsFollowTheZone)
{
    const Calendar ny = *Calendar::named("America/New_York");
    const Calendar kolkataZone = *Calendar::named("Asia/Kolkata");
    EXPECT_EQ(ny.components(march5NewYork0030), (Calendar::Components{2024, 3, 5, 0, 30, 0, 3}));  // a Tuesday
    EXPECT_EQ(kolkataZone.components(march5NewYork0030), (Calendar::Components{2024, 3, 5, 11, 0, 0, 3}));
    EXPECT_EQ(Calendar::utc().components(Date{-1}), (Calendar::Components{1969, 12, 31, 23, 59, 59, 4}));
}

TEST(CalendarTest, DayKeysRunFromLocalMidnight)
{
    const Calendar ny = *Calendar::named("America/New_York");
    EXPECT_EQ(DayRow::key(march5NewYork0030, ny), "2024-03-05");
    EXPECT_EQ(DayRow::key(march5NewYork0030 - 31 * 60, ny), "2024-03-04");  // 23:59
    EXPECT_EQ(DayRow::key(march5NewYork0030, *Calendar::named("Asia/Kolkata")), "2024-03-05");
    EXPECT_TRUE(ny.isSameDay(march5NewYork0030, march5NewYork0030 + 23 * 3600));
    EXPECT_FALSE(ny.isSameDay(march5NewYork0030, march5NewYork0030 - 1800.5));
}

TEST(CalendarTest, AddingDaysKeepsWallTimeAcrossClockChanges)
{
    const Calendar ny = *Calendar::named("America/New_York");
    // 2024-03-09 12:00 EST; the clocks go forward on 10 March.
    const Date saturdayNoon{1'710'003'600};
    EXPECT_EQ(ny.addingDays(saturdayNoon, 1), saturdayNoon + 23 * 3600);
    EXPECT_EQ(ny.addingDays(saturdayNoon + 23 * 3600, -1), saturdayNoon);
    // 02:30 on 9 March does not exist a day later; it moves to 03:30 EDT.
    const Date twoThirty = saturdayNoon - 9.5 * 3600;
    const Date next = *ny.addingDays(twoThirty, 1);
    EXPECT_EQ(ny.components(next).hour, 3);
    EXPECT_EQ(ny.components(next).minute, 30);
    EXPECT_EQ(ny.components(*ny.addingDays(saturdayNoon, -13)).day, 25);
}

// Cases where adding whole days of elapsed time and mending the clock time
// after lands elsewhere: the same wall time on the later calendar day counts.
TEST(CalendarTest, AddingDaysKeepsTheWallTimeAcrossOddChanges)
{
    const Calendar ny = *Calendar::named("America/New_York");
    // 01:30 on 3 November 2024 happens twice; from either side the first one.
    const Date firstOneThirty{1'730'611'800};
    EXPECT_EQ(ny.addingDays(Date{1'730'525'400}, 1), firstOneThirty);   // from 01:30 EDT
    EXPECT_EQ(ny.addingDays(Date{1'730'701'800}, -1), firstOneThirty);  // from 01:30 EST
    // London went from double summer time straight to summer time at 02:00
    // on 10 August 1947; 01:34 of that day still exists.
    const Calendar london = *Calendar::named("Europe/London");
    const Calendar::Components august = london.components(*london.addingDays(Date{-720'224'755.5}, 156));
    EXPECT_EQ(august.month, 8);
    EXPECT_EQ(august.day, 10);
    EXPECT_EQ(august.hour, 1);
    EXPECT_EQ(august.minute, 34);
    EXPECT_DOUBLE_EQ(august.second, 4.5);  // parts of a second are kept
    // Gregorian days all the way back, as components() counts them.
    EXPECT_EQ(Calendar::utc().addingDays(Date{-12'219'292'800.25}, -1), Date{-12'219'379'200.25});
    EXPECT_EQ(Calendar::utc().components(Date{-12'219'379'200.25}).day, 13);
}

TEST(CalendarTest, EndOfHourFollowsHalfHourZones)
{
    const Calendar kolkataZone = *Calendar::named("Asia/Kolkata");
    // 11:00 local is 05:30 UTC; 11:20 local ends at 12:00 local.
    EXPECT_EQ(kolkataZone.endOfHour(march5NewYork0030 + 1200), march5NewYork0030 + 3600);
    EXPECT_EQ(kolkataZone.endOfHour(march5NewYork0030), march5NewYork0030 + 3600);
    EXPECT_EQ(Calendar::utc().endOfHour(Date{7'200.5}), Date{10'800});
}

}  // namespace
}  // namespace lumetry
