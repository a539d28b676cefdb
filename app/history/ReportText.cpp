/*
 * Decides which page the report screen shows and words the comparison with last week, from the
 * values passed in. The functions keep no state of their own. activeResources() and changeNote()
 * build on slowSeconds().
 */
#include "app/history/ReportText.h"

#include <cmath>

#include "core/history/ReportBuilder.h"

namespace lumetry::ReportText {

State state(bool failed, const std::optional<HistoryReport>& report, bool loaded)
{
    // The order matters: a failure hides even a report already held, and an empty report counts as
    // none.
    if (failed) return State::failure;
    if (report && !report->isEmpty()) return State::report;
    if (loaded) return State::empty;
    return State::blank;
}

Change change(const HistoryReport& report, Resource resource)
{
    const auto found = report.change.find(resource);
    // A resource without an entry reads like a small change; one of exactly quietChange already
    // gets an arrow.
    if (found == report.change.end() || std::abs(found->second) < ReportBuilder::quietChange)
        return {"About the same", "minus"};
    if (found->second > 0) return {"More than last week", "arrow.up"};
    return {"Less than last week", "arrow.down"};
}

double slowSeconds(const PeriodSummary& period, Resource resource)
{
    const auto found = period.slow.find(resource);
    return found == period.slow.end() ? 0.0 : found->second.strain + found->second.problem;
}

std::vector<Resource> activeResources(const HistoryReport& report)
{
    std::vector<Resource> active;
    for (Resource r : allCases<Resource>)
        if (slowSeconds(report.week, r) > 0 || slowSeconds(report.lastWeek, r) > 0) active.push_back(r);
    return active;
}

std::string changeNote(const HistoryReport& report)
{
    // Checked first, so too short a history isn't mistaken for two quiet weeks.
    if (report.lastWeek.recordedDays < ReportBuilder::minimumComparisonDays) return "Not enough history to compare yet";
    if (activeResources(report).empty()) return "Nothing slowed your computer in either week";
    return "";
}

std::vector<std::string> tips(const HistoryReport& report, const std::vector<std::string>& liveTips)
{
    std::vector<std::string> all = report.tips;
    all.insert(all.end(), liveTips.begin(), liveTips.end());
    return all;
}

}  // namespace lumetry::ReportText
