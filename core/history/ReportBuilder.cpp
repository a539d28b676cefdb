/*
 * Builds the weekly report by reducing day rows to three periods, then comparing the two weeks.
 * The day keys of the last 14 days are made first, each period sums the rows whose key it holds,
 * and the change and tips are worked out from those sums. Nothing is kept between calls, and
 * today's rows count in both the today and week periods.
 */
#include "core/history/ReportBuilder.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>

#include "core/base/Format.h"
#include "core/history/Cause.h"

namespace lumetry::ReportBuilder {

namespace {

constexpr std::size_t causeLimit = 5;

PeriodSummary summary(const std::vector<DayRow>& days, const std::set<std::string>& keys)
{
    PeriodSummary out;
    std::set<std::string> recorded;
    std::unordered_map<std::string, std::size_t> totalIndex;  // "resource|appID" -> position
    for (const DayRow& row : days) {
        if (!keys.contains(row.day)) continue;
        recorded.insert(row.day);
        SlowTime& slow = out.slow[row.resource];
        slow.strain += row.strainSeconds;
        slow.problem += row.problemSeconds;
        for (const Cause& cause : row.causes) {
            const std::string key = std::string(rawValue(row.resource)) + "|" + cause.appID;
            // The position is stored before the cause is appended, so it must equal the index that
            // push_back fills.
            const auto [it, isNew] = totalIndex.try_emplace(key, out.causes.size());
            if (isNew) {
                out.causes.push_back(CauseTotal{row.resource, cause.appID, cause.name, cause.seconds});
            } else {
                CauseTotal& total = out.causes[it->second];
                total.seconds += cause.seconds;
                // The name from the last matching row in input order wins.
                total.name = cause.name;
            }
        }
    }
    // Trimmed only after the loop, because totalIndex holds positions in this vector and a cause
    // small on one day can still lead in total.
    keepTopCauses(out.causes, causeLimit);
    out.recordedDays = static_cast<int>(recorded.size());
    return out;
}

std::vector<std::string> tips(const HistoryReport& report)
{
    std::vector<std::string> out;
    if (!report.week.causes.empty()) {
        const CauseTotal& top = report.week.causes.front();
        out.push_back(top.name + " was behind the most slow time this week: " + Format::elapsed(top.seconds) + " of " +
                      std::string(noun(top.resource)) + " trouble");
    }
    const double rise = report.week.problemTotal() - report.lastWeek.problemTotal();
    // Given enough recorded days, problem time of 900 s against 600 s is a rise of 300 and is
    // reported; 899 s is not.
    if (report.lastWeek.recordedDays >= minimumComparisonDays && rise >= quietChange) {
        out.push_back("This week was slower than last week: " + Format::elapsed(report.week.problemTotal()) +
                      " slowing your computer, up from " + Format::elapsed(report.lastWeek.problemTotal()));
    }
    return out;
}

}  // namespace

HistoryReport build(const std::vector<DayRow>& days, Date now, const Calendar& calendar)
{
    std::set<std::string> today, week, lastWeek;
    for (int k = 0; k < 14; ++k) {
        const std::string key = DayRow::key(calendar.addingDays(now, -k).value_or(now), calendar);
        if (k == 0) today.insert(key);
        (k < 7 ? week : lastWeek).insert(key);
    }

    HistoryReport report{.today = summary(days, today),
                         .week = summary(days, week),
                         .lastWeek = summary(days, lastWeek),
                         .change = {},
                         .tips = {}};
    for (Resource r : allCases<Resource>) {
        const auto w = report.week.slow.find(r);
        const auto l = report.lastWeek.slow.find(r);
        if (w == report.week.slow.end() && l == report.lastWeek.slow.end()) continue;
        // A week without rows for the resource counts as 0, so 600 s this week against none gives
        // 600.
        report.change[r] = (w != report.week.slow.end() ? w->second.total() : 0) -
                           (l != report.lastWeek.slow.end() ? l->second.total() : 0);
    }
    report.tips = tips(report);
    return report;
}

}  // namespace lumetry::ReportBuilder
