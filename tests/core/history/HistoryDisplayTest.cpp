/*
 * Checks the English texts and axis marks of the history display, from captions and badges to time
 * ranges, headings, ticks and date patterns. Most time cases start from one fixed instant, shift
 * it by plain seconds and read it through a New York or Kolkata calendar. The same instant can
 * thus fall on different days, and the calendar passed in decides which hour and day the text
 * names. Tick fractions run from 0 at the start of the range to 1 at its end, and marks too near
 * either edge are left out.
 */
#include "core/history/HistoryDisplay.h"

#include <gtest/gtest.h>

#include "HistoryTimes.h"

#include "core/history/DateFormat.h"

namespace lumetry {
namespace {

using testing::kolkata;
using testing::newYork;

using namespace HistoryDisplay;

// 2024-03-08 21:05 in New York (Friday), 2024-03-09 07:35 in Kolkata.
constexpr Date nineOhFivePm{1'709'949'900};

// Zero is written as "None", and the hour range is the one whose caption carries no number for its
// length.
TEST(HistoryDisplayTest, CountCaptions)
{
    EXPECT_EQ(countCaption(0, HistoryRange::day), "None in the last 24 hours");
    EXPECT_EQ(countCaption(1, HistoryRange::hour), "1 in the last hour");
    EXPECT_EQ(countCaption(3, HistoryRange::week), "3 in the last 7 days");
    EXPECT_EQ(countCaption(12, HistoryRange::month), "12 in the last 30 days");
}

TEST(HistoryDisplayTest, BadgesTitlesAndWorstPoints)
{
    EXPECT_EQ(stateBadge(Resource::diskSpace, Health::problem), "Disk space: slowing your computer");
    EXPECT_EQ(stateBadge(Resource::memory, Health::ok), "Memory: healthy");
    EXPECT_EQ(stateBadge(Resource::cpu, Health::strain), "CPU: getting busy");
    // The same peak text goes in for each resource, so the last column shows just the words added
    // to it. Disk activity and heat add none.
    const std::tuple<Resource, HistoryMetric, const char*, const char*> table[] = {
        {Resource::memory, HistoryMetric::memoryUsed, "Memory used", "2 MB/s spilled to disk"},
        {Resource::cpu, HistoryMetric::cpuBusy, "CPU busy", "2 MB/s busy"},
        {Resource::diskSpace, HistoryMetric::diskFree, "Disk space free", "2 MB/s free"},
        {Resource::diskActivity, HistoryMetric::diskTraffic, "Disk activity", "2 MB/s"},
        {Resource::heat, HistoryMetric::thermal, "Heat level", "2 MB/s"}};
    for (const auto& [r, metric, chart, worst] : table) {
        EXPECT_EQ(chartMetric(r), metric);
        EXPECT_EQ(chartTitle(r), chart);
        EXPECT_EQ(worstPoint(EpisodeRow{.resource = r, .peakText = "2 MB/s"}), worst);
    }
}

TEST(HistoryDisplayTest, TimeRangesInTwoZones)
{
    // Both ends lie in the same half of the day, so the marker is written once, after the end.
    EXPECT_EQ(timeRange(nineOhFivePm, nineOhFivePm + 35 * 60, newYork), "9:05 \u2013 9:40 pm");
    EXPECT_EQ(timeRange(nineOhFivePm, std::nullopt, newYork), "9:05 pm \u2013 now");
    EXPECT_EQ(timeRange(nineOhFivePm, nineOhFivePm + 35 * 60, kolkata), "7:35 \u2013 8:10 am");
    // 11:50 am to 12:10 pm keeps both markers.
    const Date elevenFifty = nineOhFivePm - 9 * 3600 - 15 * 60;
    EXPECT_EQ(timeRange(elevenFifty, elevenFifty + 20 * 60, newYork), "11:50 am \u2013 12:10 pm");
    // An end after midnight names its day.
    EXPECT_EQ(timeRange(nineOhFivePm, nineOhFivePm + 3 * 3600, newYork), "9:05 pm \u2013 Sat 9 Mar, 12:05 am");
    // The fourth argument is the current time. At 1:05 am on Saturday the end lies on the current
    // day and is named "Today"; without that argument the date is spelled out.
    EXPECT_EQ(timeRange(nineOhFivePm, nineOhFivePm + 3 * 3600, newYork, nineOhFivePm + 4 * 3600),
              "9:05 pm \u2013 Today, 12:05 am");
    // Nine hours before 7:35 am is 10:35 pm on the previous day. Only the end gets a day name,
    // even though the two days differ.
    EXPECT_EQ(timeRange(nineOhFivePm - 9 * 3600, nineOhFivePm, kolkata), "10:35 pm \u2013 Sat 9 Mar, 7:35 am");
}

TEST(HistoryDisplayTest, MomentHeadings)
{
    const Date now = nineOhFivePm + 3 * 3600;  // 00:05 on Saturday in New York
    // Three hours have passed, but midnight lies between them in New York, so calendar days decide
    // and not elapsed time. In Kolkata both instants fall on Saturday morning, which makes the
    // next case "Today".
    EXPECT_EQ(momentHeading(nineOhFivePm, now, newYork), "Yesterday, 9:05 pm");
    EXPECT_EQ(momentHeading(nineOhFivePm, now, kolkata), "Today, 7:35 am");
    EXPECT_EQ(momentHeading(nineOhFivePm - 2 * 86'400, now, newYork), "Wed 6 Mar, 9:05 pm");
}

TEST(HistoryDisplayTest, HourTicksEveryQuarterInsideTheEdges)
{
    // 10:07 in New York.
    const Date tenOhSeven = nineOhFivePm - 11 * 3600 + 2 * 60;
    const auto ticks7 = ticks(HistoryRange::hour, tenOhSeven, newYork);
    ASSERT_EQ(ticks7.size(), 4u);
    // The window runs from 9:07 to 10:07, so 9:15 stands 8 minutes in, and each later mark 15
    // minutes further.
    const double fractions[] = {8.0 / 60, 23.0 / 60, 38.0 / 60, 53.0 / 60};
    const char* labels[] = {"9:15 am", "9:30 am", "9:45 am", "10:00 am"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(ticks7[i].fraction, fractions[i]);
        EXPECT_EQ(ticks7[i].label, labels[i]);
    }
    // With the window at 9:00 to 10:00, the quarter hours at both ends sit exactly on the edges
    // and are dropped, which leaves three.
    const auto ticks0 = ticks(HistoryRange::hour, tenOhSeven - 7 * 60, newYork);
    ASSERT_EQ(ticks0.size(), 3u);
    EXPECT_EQ(ticks0.front().label, "9:15 am");
    EXPECT_EQ(ticks0.back().label, "9:45 am");
    // Kolkata's quarter hours fall on the same instants, labelled locally.
    EXPECT_EQ(ticks(HistoryRange::hour, tenOhSeven, kolkata).front().label, "7:45 pm");
}

TEST(HistoryDisplayTest, DayTicksAtSixHourMarks)
{
    // The window runs from 9:05 pm on Thursday to 9:05 pm on Friday, so its first mark is Friday's
    // midnight.
    const auto ny = ticks(HistoryRange::day, nineOhFivePm, newYork);
    std::vector<std::string> labels;
    for (const auto& t : ny) labels.push_back(t.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"12 am", "6 am", "12 pm", "6 pm"}));
    // An end at 6:20 pm drops 6 pm (20 min from the edge, inside 1,728 s).
    const auto close = ticks(HistoryRange::day, nineOhFivePm - 2 * 3600 - 45 * 60, newYork);
    std::vector<std::string> closeLabels;
    for (const auto& t : close) closeLabels.push_back(t.label);
    EXPECT_EQ(closeLabels, (std::vector<std::string>{"12 am", "6 am", "12 pm"}));
    const auto in = ticks(HistoryRange::day, nineOhFivePm, kolkata);
    // In Kolkata the window starts at 7:35 am, so the first six-hour mark is noon, 4 h 25 min in.
    // The marks follow local hours; New York's would stand elsewhere on the axis.
    EXPECT_EQ(in.front().label, "12 pm");
    EXPECT_NEAR(in.front().fraction, (4.0 + 25.0 / 60) / 24, 1e-12);
}

TEST(HistoryDisplayTest, WeekAndMonthTicksAtMidnights)
{
    std::vector<std::string> week;
    // The window opens on Friday at 9:05 pm. The 2% edge of a week is 12,096 s, and Saturday's
    // midnight comes after only 10,500 s.
    for (const auto& t : ticks(HistoryRange::week, nineOhFivePm, newYork)) week.push_back(t.label);
    // Saturday's midnight lies 2 h 55 min after the start, inside the 2% edge.
    EXPECT_EQ(week, (std::vector<std::string>{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri"}));
    std::vector<std::string> month;
    for (const auto& t : ticks(HistoryRange::month, nineOhFivePm, newYork)) month.push_back(t.label);
    // The marks stand on days 1, 8, 15 and 22 of a month and not at a fixed step: from 22 February
    // to 1 March is eight days in this leap year. 8 February begins 2 h 55 min after the start,
    // inside the edge of 51,840 s, and is dropped.
    EXPECT_EQ(month, (std::vector<std::string>{"15 Feb", "22 Feb", "1 Mar", "8 Mar"}));
    for (const auto& t : ticks(HistoryRange::month, nineOhFivePm, kolkata)) {
        EXPECT_GT(t.fraction, 0.02);
        EXPECT_LT(t.fraction, 0.98);
    }
}

TEST(HistoryDisplayTest, TicksEndEvenFarFromNineteenSeventy)
{
    // So far out a 15-minute or hourly step is lost in rounding; the axis
    // must still come back, with its marks inside the edges.
    for (const double far : {1.5e19, 1e20, 4e20, -1.5e19, 1e300}) {
        // Near 1.5e19 neighbouring doubles lie 2,048 apart, so adding 900 s changes nothing; near
        // 1e20 they lie 16,384 apart, and 3,600 s is lost too. A loop that only waited for its
        // mark to pass the end would never finish.
        for (HistoryRange range : allCases<HistoryRange>) {
            for (const AxisTick& tick : ticks(range, Date{far}, Calendar::utc())) {
                EXPECT_GT(tick.fraction, 0.02) << far;
                EXPECT_LT(tick.fraction, 0.98) << far;
            }
        }
    }
}

TEST(DateFormatTest, FixedEnglishPatterns)
{
    const Date midnight{1'709'874'000};  // 2024-03-08 00:00 in New York
    EXPECT_EQ(DateFormat::clockTime(midnight, newYork), "12:00 am");
    // Seconds are cut off, not rounded: 12:07:59.9 still reads 12:07.
    EXPECT_EQ(DateFormat::clockTime(midnight + 12 * 3600 + 7 * 60 + 59.9, newYork), "12:07 pm");
    EXPECT_EQ(DateFormat::wholeHour(midnight + 18 * 3600, newYork), "6 pm");
    EXPECT_EQ(DateFormat::weekdayDayMonth(midnight, newYork), "Fri 8 Mar");
    // Midnight in New York is 10:30 am in Kolkata, still the same Friday.
    EXPECT_EQ(DateFormat::weekdayDayMonth(midnight, kolkata), "Fri 8 Mar");
    // One second before midnight already belongs to the previous day.
    EXPECT_EQ(DateFormat::dayMonth(midnight - 1, newYork), "7 Mar");
}

}  // namespace
}  // namespace lumetry
