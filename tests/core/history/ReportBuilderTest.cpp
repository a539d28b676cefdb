/*
 * Passes hand-made day rows to ReportBuilder::build and checks the periods, changes, causes and
 * tips of the report. The call takes the moment and the calendar as arguments, so a test needs no
 * clock and shares no state with the others. The calendar turns the moment into a local day and
 * the row keys are matched against that day. In New York today is 2024-03-08, this week runs from
 * 2 to 8 March and last week from 24 February to 1 March.
 */
#include "core/history/ReportBuilder.h"

#include <gtest/gtest.h>

#include "HistoryTimes.h"

namespace lumetry {
namespace {

using testing::fridayEvening;
using testing::newYork;

// Friday 2024-03-08 21:05 in New York; Saturday 07:35 in Kolkata.

DayRow day(std::string key, Resource r, double strain, double problem, std::vector<Cause> causes = {})
{
    // Both durations are seconds, strain before problem. They share a type, so swapped arguments
    // would still compile.
    return DayRow{std::move(key), r, strain, problem, std::move(causes)};
}

TEST(ReportBuilderTest, NoRowsGiveAnEmptyReport)
{
    const HistoryReport report = ReportBuilder::build({}, fridayEvening, newYork);
    EXPECT_EQ(report, HistoryReport{});
    EXPECT_TRUE(report.isEmpty());
    EXPECT_FALSE(report.canCompare());
}

// A single recorded day makes today and the week equal. Changes add strain and problem together:
// 60 + 3,660 - 0 = 3,720. They are filled in even with no last week to set against, and a resource
// whose row holds only zeros still gets an entry.
TEST(ReportBuilderTest, RowsOfTodayOnly)
{
    const std::vector<DayRow> rows{
        day("2024-03-08", Resource::memory, 60, 3'660, {{"app:/Safari.app", "Safari", 3'600}}),
        day("2024-03-08", Resource::cpu, 0, 0)};
    const HistoryReport report = ReportBuilder::build(rows, fridayEvening, newYork);
    EXPECT_EQ(report.today, report.week);
    EXPECT_EQ(report.today.slow.at(Resource::memory), (SlowTime{60, 3'660}));
    EXPECT_EQ(report.today.slow.at(Resource::cpu), (SlowTime{0, 0}));
    // Days are counted by key, so two rows of the same date make one recorded day.
    EXPECT_EQ(report.today.recordedDays, 1);
    EXPECT_EQ(report.lastWeek, PeriodSummary{});
    EXPECT_EQ(report.change, (std::map<Resource, double>{{Resource::memory, 3'720}, {Resource::cpu, 0}}));
    EXPECT_EQ(report.tips,
              (std::vector<std::string>{"Safari was behind the most slow time this week: 1 h of memory trouble"}));
    EXPECT_FALSE(report.isEmpty());
}

TEST(ReportBuilderTest, PeriodsFollowLocalDayKeys)
{
    // Each value is double the one before, so every sum tells exactly which rows went into it: 120
    // can only be 40 + 80.
    const std::vector<DayRow> rows{day("2024-03-09", Resource::heat, 0, 10), day("2024-03-02", Resource::heat, 0, 20),
                                   day("2024-03-01", Resource::heat, 0, 40), day("2024-02-24", Resource::heat, 0, 80),
                                   day("2024-02-23", Resource::heat, 0, 160)};  // 14 days back in New York
    const HistoryReport ny = ReportBuilder::build(rows, fridayEvening, newYork);
    EXPECT_EQ(ny.today.recordedDays, 0) << "9 March has not begun in New York";
    EXPECT_EQ(ny.week.slow.at(Resource::heat).problem, 20);
    EXPECT_EQ(ny.lastWeek.slow.at(Resource::heat).problem, 120);
    EXPECT_EQ(ny.change.at(Resource::heat), -100);
    // The same moment is already 9 March here, so both weeks move on by one day: the row of 2
    // March passes from this week to last week, and last week becomes 20 + 40 = 60.
    const HistoryReport in = ReportBuilder::build(rows, fridayEvening, *Calendar::named("Asia/Kolkata"));
    EXPECT_EQ(in.today.slow.at(Resource::heat).problem, 10);
    EXPECT_EQ(in.week.slow.at(Resource::heat).problem, 10) << "9 to 3 March";
    EXPECT_EQ(in.lastWeek.slow.at(Resource::heat).problem, 60) << "2 March to 25 February";
}

// Causes are keyed by resource and app id. The memory seconds of the two days add up to 150 under
// the later name, while the CPU seconds of the same app stay in an entry of their own.
TEST(ReportBuilderTest, CausesAddUpPerResourceAndApp)
{
    const std::vector<DayRow> rows{day("2024-03-04", Resource::memory, 0, 100, {{"proc:x", "X old", 100}}),
                                   day("2024-03-05", Resource::memory, 0, 50, {{"proc:x", "X", 50}}),
                                   day("2024-03-05", Resource::cpu, 0, 70, {{"proc:x", "X", 70}})};
    const HistoryReport report = ReportBuilder::build(rows, fridayEvening, newYork);
    EXPECT_EQ(report.week.causes,
              (std::vector<CauseTotal>{{Resource::memory, "proc:x", "X", 150}, {Resource::cpu, "proc:x", "X", 70}}));
    EXPECT_EQ(report.week.recordedDays, 2);
}

// Six causes go in unsorted and the smallest, F with 200, falls off the end. The two named B are
// equal at 500, so their ids decide.
TEST(ReportBuilderTest, FiveLargestCausesWithTiesByNameThenId)
{
    const std::vector<DayRow> rows{day("2024-03-06", Resource::cpu, 0, 2'500,
                                       {{"proc:f", "F", 200},
                                        {"proc:b2", "B", 500},
                                        {"proc:c", "C", 400},
                                        {"proc:b1", "B", 500},
                                        {"proc:a", "A", 600},
                                        {"proc:e", "E", 300}})};
    const auto causes = ReportBuilder::build(rows, fridayEvening, newYork).week.causes;
    std::vector<std::string> ids;
    for (const CauseTotal& c : causes) ids.push_back(c.appID);
    EXPECT_EQ(ids, (std::vector<std::string>{"proc:a", "proc:b1", "proc:b2", "proc:c", "proc:e"}));
}

TEST(ReportBuilderTest, WeekOnWeekTipNeedsThreeDaysAndAFiveMinuteRise)
{
    struct Case {
        int lastWeekDays;
        double rise;
        bool tip;
    };
    // Two days are too few however large the rise. With three days, a rise of exactly 300 s is
    // enough and 299 s is not.
    const Case cases[] = {{2, 10'000, false}, {3, 300, true}, {3, 299, false}, {7, 3'600, true}};
    for (const Case& c : cases) {
        std::vector<DayRow> rows;
        const char* lastWeekKeys[] = {"2024-03-01", "2024-02-29", "2024-02-28", "2024-02-27",
                                      "2024-02-26", "2024-02-25", "2024-02-24"};
        for (int i = 0; i < c.lastWeekDays; ++i) {
            // Only the first day carries slow time, so last week totals 600 s in every case. The
            // zero rows still count as recorded days.
            rows.push_back(day(lastWeekKeys[i], Resource::diskSpace, 0, i == 0 ? 600 : 0));
        }
        rows.push_back(day("2024-03-07", Resource::diskSpace, 0, 600 + c.rise));
        const HistoryReport report = ReportBuilder::build(rows, fridayEvening, newYork);
        EXPECT_EQ(report.canCompare(), c.lastWeekDays >= 3);
        // The rows have no causes, so no app tip can appear; where there are several tips, the
        // weekly comparison is looked for at the end.
        const bool hasTip = !report.tips.empty() && report.tips.back().starts_with("This week");
        EXPECT_EQ(hasTip, c.tip) << c.lastWeekDays << " days, rise " << c.rise;
        // 600 + 3,600 = 4,200 s, worded as 1 h 10 min against 10 min.
        if (c.rise == 3'600) {
            EXPECT_EQ(report.tips.back(),
                      "This week was slower than last week: 1 h 10 min slowing your computer, up from 10 min");
        }
    }
}

// Heat is worded as CPU trouble in the tip. The 90 s also show that minutes are cut and not
// rounded: 1.5 min reads as 1 min.
TEST(ReportBuilderTest, HeatTipSaysCPU)
{
    const std::vector<DayRow> rows{day("2024-03-08", Resource::heat, 0, 90, {{"proc:x", "Xcode", 90}})};
    EXPECT_EQ(ReportBuilder::build(rows, fridayEvening, newYork).tips,
              (std::vector<std::string>{"Xcode was behind the most slow time this week: 1 min of CPU trouble"}));
}

}  // namespace
}  // namespace lumetry
