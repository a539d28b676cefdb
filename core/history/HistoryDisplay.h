#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/Date.h"
#include "core/health/Health.h"
#include "core/health/Resource.h"
#include "core/history/Calendar.h"
#include "core/history/EpisodeRow.h"
#include "core/history/HistoryMetric.h"
#include "core/history/HistoryRange.h"

// Wording of the history screen: slow periods, badges, chart titles, the
// heading of a picked moment and the time axis of a range.
namespace lumetry::HistoryDisplay {

struct AxisTick {
    double fraction = 0;  // position from the left edge, strictly between 0.02 and 0.98
    std::string label;

    bool operator==(const AxisTick&) const = default;
};

// "None in the last 24 hours", "3 in the last 7 days".
std::string countCaption(int count, HistoryRange range);
// The period's peak in words: "1.2 GB/s spilled to disk", "93% busy".
std::string worstPoint(const EpisodeRow& episode);
// "9:05 – 9:40 pm", "11:50 am – 12:10 pm", "9:05 pm – now". An end on a later
// day is written with its day label, measured against `now` when given,
// else against the start (so it reads as a date).
std::string timeRange(Date start, std::optional<Date> end, const Calendar& calendar,
                      std::optional<Date> now = std::nullopt);
// "Memory: healthy", "Disk space: slowing your computer".
std::string stateBadge(Resource resource, Health health);
HistoryMetric chartMetric(Resource resource);
std::string chartTitle(Resource resource);
// "Yesterday, 3:05 pm".
std::string momentHeading(Date date, Date now, const Calendar& calendar);
// Labelled marks of the range ending at `end`, in time order.
std::vector<AxisTick> ticks(HistoryRange range, Date end, const Calendar& calendar);

}  // namespace lumetry::HistoryDisplay
