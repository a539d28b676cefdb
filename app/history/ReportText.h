#pragma once

#include <string>
#include <vector>

#include "app/section/HistoryUnavailable.h"
#include "core/health/Resource.h"
#include "core/history/HistoryReport.h"

namespace lumetry {

// The texts and choices of the report screen.
namespace ReportText {

inline constexpr const char* failureTitle = HistoryUnavailable::title;
inline constexpr const char* failureMessage =
    "Lumetry can't open its history file, so there is nothing to report. Monitor and the tray still work.";
inline constexpr const char* emptyTitle = "Nothing to report yet";
inline constexpr const char* emptyMessage = "Lumetry starts the report once it has recorded a day on this computer.";

enum class State { failure, report, empty, blank };
State state(bool failed, const std::optional<HistoryReport>& report, bool loaded);

// "About the same" / "More than last week" / "Less than last week" and the
// symbol beside it.
struct Change {
    std::string label;
    std::string symbol;

    bool operator==(const Change&) const = default;
};
Change change(const HistoryReport& report, Resource resource);
// Strain plus problem seconds of a resource in a period; 0 without a row.
double slowSeconds(const PeriodSummary& period, Resource resource);
// The resources with slow time in either week, in resource order.
std::vector<Resource> activeResources(const HistoryReport& report);
// "Not enough history to compare yet", "Nothing slowed your computer in either week",
// or empty when there are rows to show.
std::string changeNote(const HistoryReport& report);
// The report's tips, then the live ones, repeats kept.
std::vector<std::string> tips(const HistoryReport& report, const std::vector<std::string>& liveTips);

}  // namespace ReportText

}  // namespace lumetry
