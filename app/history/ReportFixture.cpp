/*
 * Makes fixed sample days, counted back from `now`, and a report model built straight from them
 * without a recorder. The figures depend only on the day's offset, so the same `now` and calendar
 * give the same report.
 */
#include "app/history/ReportFixture.h"

namespace lumetry {

namespace ReportFixture {

std::vector<DayRow> days(Date now, const Calendar& calendar)
{
    std::vector<DayRow> rows;
    for (int j = 0; j <= 13; ++j) {
        // Offsets 0 to 6 are this week, 7 to 13 the week before. Days are stepped by the calendar,
        // not by 86,400 seconds, so that a clock change cannot repeat or skip a day key.
        const Date date = calendar.addingDays(now, -j).value_or(now);
        const std::string day = DayRow::key(date, calendar);

        // Offsets 0 to 6 give 1,500 to 3,060 s, 15,960 s in total; offsets 7 to 13 give 1,230 to
        // 1,770 s, 10,500 s in total. The two causes below split each day 3 to 1, so they add up
        // to its problem time.
        const double p = j < 7 ? 1'500.0 + 260.0 * j : 600.0 + 90.0 * j;
        rows.push_back({.day = day,
                        .resource = Resource::memory,
                        .strainSeconds = j < 7 ? 5'400.0 : 3'600.0,
                        .problemSeconds = p,
                        .causes = {{"app:chrome", "Google Chrome", 0.75 * p}, {"pid:640", "python3.12", 0.25 * p}}});

        // Four days of this week and none of the last, 1,920 s against 0, so this resource has
        // problem time in one week only.
        const double cpuProblem = (j == 0 || j == 2 || j == 4 || j == 6) ? 480.0 : 0.0;
        DayRow cpu{.day = day, .resource = Resource::cpu, .strainSeconds = 900, .problemSeconds = cpuProblem};
        if (cpuProblem > 0) cpu.causes = {{"pid:640", "python3.12", cpuProblem}};
        rows.push_back(cpu);

        rows.push_back({.day = day,
                        .resource = Resource::diskSpace,
                        .strainSeconds = 61'000,
                        .problemSeconds = j == 3 ? 7'500.0 : 0.0});
        rows.push_back({.day = day, .resource = Resource::diskActivity});
        rows.push_back({.day = day, .resource = Resource::heat});
    }
    return rows;
}

std::unique_ptr<ReportModel> model(Date now, const Calendar& calendar)
{
    return std::make_unique<ReportModel>(days(now, calendar), now, calendar);
}

}  // namespace ReportFixture

}  // namespace lumetry
