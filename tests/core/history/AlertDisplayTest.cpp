/*
 * Checks how alert rows turn into text for a list: day and time labels, groups under those labels,
 * how long an alert lasted, and the split of a cause into name and value. The moment taken as now,
 * and the zone where one matters, are arguments, so no result depends on the machine's clock.
 * sentAt() builds the rows for the group and duration tests.
 */
#include "core/history/AlertDisplay.h"

#include <gtest/gtest.h>

#include "HistoryTimes.h"

namespace lumetry {
namespace {

using testing::fridayEvening;
using testing::kolkata;
using testing::newYork;

using namespace AlertDisplay;

// The run starts 120 s before the alert's time, so a duration counted from time instead of started
// is off by 120.
AlertRow sentAt(Date time, std::optional<Date> cleared = std::nullopt)
{
    return AlertRow{.id = 1,
                    .time = time,
                    .started = time - 120,
                    .resource = Resource::cpu,
                    .message = "CPU",
                    .cause = std::nullopt,
                    .cleared = cleared,
                    .read = false};
}

TEST(AlertDisplayTest, DayLabelsFollowTheCalendarNotTwentyFourHours)
{
    EXPECT_EQ(dayLabel(fridayEvening - 3600, fridayEvening, newYork), "Today");
    // 21:10 the day before: under 24 hours ago, still yesterday.
    EXPECT_EQ(dayLabel(fridayEvening - 23 * 3600, fridayEvening, newYork), "Yesterday");
    EXPECT_EQ(dayLabel(fridayEvening - 2 * 86'400, fridayEvening, newYork), "Wed 6 Mar");
    // In Kolkata "now" is 07:35 on Saturday: 8 hours earlier is Friday.
    EXPECT_EQ(dayLabel(fridayEvening - 8 * 3600, fridayEvening, kolkata), "Yesterday");
    EXPECT_EQ(dayLabel(fridayEvening - 8 * 3600, fridayEvening, newYork), "Today");
    // One instant in two zones: Kolkata is 10.5 hours ahead here, so 21:05 on Friday is 7:35 on
    // Saturday.
    EXPECT_EQ(timeLabel(fridayEvening, kolkata), "7:35 am");
    EXPECT_EQ(timeLabel(fridayEvening, newYork), "9:05 pm");
}

TEST(AlertDisplayTest, GroupsFollowRunsOfEqualLabels)
{
    const std::vector<AlertRow> rows{sentAt(fridayEvening - 60), sentAt(fridayEvening - 120),
                                     sentAt(fridayEvening - 86'400), sentAt(fridayEvening - 180)};
    const auto g = groups(rows, fridayEvening, newYork);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0], (Group{"Today", {rows[0], rows[1]}}));
    EXPECT_EQ(g[1], (Group{"Yesterday", {rows[2]}}));
    // Only neighbours share a group: yesterday's row stands between, so the last row opens a
    // second Today group.
    EXPECT_EQ(g[2], (Group{"Today", {rows[3]}}));
    EXPECT_TRUE(groups({}, fridayEvening, newYork).empty());
}

TEST(AlertDisplayTest, LastedRunsToTheClearOrNow)
{
    // Started 720 s and cleared 300 s before now: 720 - 300 = 420.
    EXPECT_EQ(lasted(sentAt(fridayEvening - 600, fridayEvening - 300), fridayEvening), 420);
    EXPECT_EQ(lasted(sentAt(fridayEvening - 600), fridayEvening), 720);
    // The start is 600 - 120 = 480 s ahead of now; the negative length becomes 0.
    EXPECT_EQ(lasted(sentAt(fridayEvening + 600), fridayEvening), 0) << "started in the future";
}

TEST(AlertDisplayTest, SplitCauseTakesTheLongestNameLeavingAValue)
{
    // A null value means no split, and the whole text stays the name. That happens when a point
    // has no digit after it, the unit isn't accepted, nothing precedes the number, or a line break
    // sits inside the name. A single break at the end is dropped.
    const std::tuple<const char*, const char*, std::optional<const char*>> table[] = {
        {"Activity Monitor 2.1 GB", "Activity Monitor", "2.1 GB"},
        {"Xcode 180%", "Xcode", "180%"},
        {"Disk Utility", "Disk Utility", std::nullopt},
        {"Safari 12 3.4 GB", "Safari 12", "3.4 GB"},
        {"node 12", "node", "12"},
        {"Backup 850 KB/s", "Backup", "850 KB/s"},
        {"Backup 3MB/s", "Backup", "3MB/s"},
        {"App 2. GB", "App 2. GB", std::nullopt},
        {"App 2.5 TB", "App 2.5 TB", std::nullopt},
        {"42 GB", "42 GB", std::nullopt},
        {" 42", "", std::nullopt},
        {"Two\nlines 3 GB", "Two\nlines 3 GB", std::nullopt},
        {"Mail 3 GB\n", "Mail", "3 GB"},
        {"", "", std::nullopt},
    };
    for (const auto& [cause, name, value] : table) {
        const CauseParts parts = splitCause(cause);
        // Compared as std::string, because == on two char pointers would compare addresses.
        if (std::string(cause) == " 42") {
            EXPECT_EQ(parts, (CauseParts{" 42", std::nullopt})) << "a name needs a character";
            continue;
        }
        EXPECT_EQ(parts.name, name) << cause;
        EXPECT_EQ(parts.value, value ? std::optional<std::string>(*value) : std::nullopt) << cause;
    }
}

}  // namespace
}  // namespace lumetry
