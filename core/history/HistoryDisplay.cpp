/*
 * Puts resources, slow periods and dates into words, and works out the labelled marks of a time
 * axis. Most functions are plain lookups by resource or range, with clock and day wording left to
 * DateFormat and AlertDisplay. The axis takes several steps: ticks walks candidate times,
 * hourlyLabel chooses and labels those of the longer ranges, and place turns a time into a
 * fraction of the width. No state is kept between calls, so their order doesn't matter.
 */
#include "core/history/HistoryDisplay.h"

#include <cmath>

#include "core/history/AlertDisplay.h"
#include "core/history/DateFormat.h"

namespace lumetry::HistoryDisplay {

namespace {

// Marks at or outside these fractions are dropped: on a 3,600 s axis, those within 72 s of either
// end.
constexpr double lowEdge = 0.02;
constexpr double highEdge = 0.98;

std::string rangeWords(HistoryRange range)
{
    switch (range) {
        case HistoryRange::hour: return "hour";
        case HistoryRange::day: return "24 hours";
        case HistoryRange::week: return "7 days";
        case HistoryRange::month: return "30 days";
    }
    return "";
}

// Whether an hourly candidate of the range gets a mark, and its label.
std::optional<std::string> hourlyLabel(HistoryRange range, Date t, const Calendar& calendar)
{
    const Calendar::Components c = calendar.components(t);
    // Candidates are an hour apart, so when the first is off the hour, the rest are too unless the
    // zone's offset shifts.
    if (c.minute != 0) return std::nullopt;
    switch (range) {
        case HistoryRange::day:
            // Leaves 12 am, 6 am, 12 pm and 6 pm.
            if (c.hour % 6 != 0) return std::nullopt;
            return DateFormat::wholeHour(t, calendar);
        case HistoryRange::week:
            if (c.hour != 0) return std::nullopt;
            return DateFormat::weekday(t, calendar);
        case HistoryRange::month:
            // Marks lie seven days apart, except from the 22nd to the 1st, which takes seven to
            // ten days depending on the month.
            if (c.hour != 0 || (c.day != 1 && c.day != 8 && c.day != 15 && c.day != 22)) return std::nullopt;
            return DateFormat::dayMonth(t, calendar);
        // ticks makes the hour range's marks itself and returns before asking here.
        case HistoryRange::hour: break;
    }
    return std::nullopt;
}

}  // namespace

std::string countCaption(int count, HistoryRange range)
{
    return (count == 0 ? std::string("None") : std::to_string(count)) + " in the last " + rangeWords(range);
}

std::string worstPoint(const EpisodeRow& episode)
{
    switch (episode.resource) {
        case Resource::memory: return episode.peakText + " spilled to disk";
        case Resource::cpu: return episode.peakText + " busy";
        case Resource::diskSpace: return episode.peakText + " free";
        case Resource::diskActivity:
        case Resource::heat: return episode.peakText;
    }
    return episode.peakText;
}

std::string timeRange(Date start, std::optional<Date> end, const Calendar& calendar, std::optional<Date> now)
{
    std::string s = DateFormat::clockTime(start, calendar);
    if (!end) return s + " \u2013 now";
    const std::string e = DateFormat::clockTime(*end, calendar);
    // This branch returns before the markers are compared, so times on different days both keep
    // their am or pm.
    if (!calendar.isSameDay(start, *end)) {
        return s + " \u2013 " + AlertDisplay::dayLabel(*end, now.value_or(start), calendar) + ", " + e;
    }
    // One am/pm marker when both times share it.
    if (s.size() >= 3 && e.size() >= 2 && s.substr(s.size() - 2) == e.substr(e.size() - 2)) {
        // Drops the space and the two-letter marker: "9:05 pm" becomes "9:05". The size tests
        // above keep these subtractions from wrapping below zero.
        s.resize(s.size() - 3);
    }
    return s + " \u2013 " + e;
}

std::string stateBadge(Resource resource, Health health)
{
    std::string text(label(health));
    // Lowers a leading ASCII capital by hand, independent of locale, since the text follows a
    // colon.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return std::string(title(resource)) + ": " + text;
}

// The charted metric can differ from the reading behind a period's peak: memory charts the amount
// used, while its peak is swap traffic. Keep the cases in step with chartTitle.
HistoryMetric chartMetric(Resource resource)
{
    switch (resource) {
        case Resource::memory: return HistoryMetric::memoryUsed;
        case Resource::cpu: return HistoryMetric::cpuBusy;
        case Resource::diskSpace: return HistoryMetric::diskFree;
        case Resource::diskActivity: return HistoryMetric::diskTraffic;
        case Resource::heat: return HistoryMetric::thermal;
    }
    return HistoryMetric::memoryUsed;
}

std::string chartTitle(Resource resource)
{
    switch (resource) {
        case Resource::memory: return "Memory used";
        case Resource::cpu: return "CPU busy";
        case Resource::diskSpace: return "Disk space free";
        case Resource::diskActivity: return "Disk activity";
        case Resource::heat: return "Heat level";
    }
    return "";
}

std::string momentHeading(Date date, Date now, const Calendar& calendar)
{
    return AlertDisplay::dayLabel(date, now, calendar) + ", " + AlertDisplay::timeLabel(date, calendar);
}

std::vector<AxisTick> ticks(HistoryRange range, Date end, const Calendar& calendar)
{
    const double width = span(range);
    const Date start = end - width;
    std::vector<AxisTick> out;
    const auto place = [&](Date candidate, std::string label) {
        // On an 86,400 s axis, a time 3,600 s after the start gives about 0.042 and is kept; 1,000
        // s gives about 0.012 and is dropped.
        const double fraction = (candidate - start) / width;
        if (fraction > lowEdge && fraction < highEdge) out.push_back(AxisTick{fraction, std::move(label)});
    };

    // Candidates are counted rather than stepped: far from 1970 a step can be
    // smaller than the gap between two doubles and would never reach the end.
    const auto candidates = [&](Date first, double step, const auto& visit) {
        // An upper bound on the marks that fit: 3,600 s in steps of 900 allows 6 rounds, though
        // the test against end normally stops the loop sooner.
        const int limit = static_cast<int>(width / step) + 2;
        for (int k = 0; k < limit; ++k) {
            const Date t = first + k * step;
            if (!(t < end)) break;
            visit(t);
        }
    };
    if (range == HistoryRange::hour) {
        // Rounds up to the next quarter hour: 1,000 s becomes 1,800 s.
        const Date first{std::ceil(start.secondsSince1970 / 900.0) * 900.0};
        candidates(first, 900, [&](Date t) { place(t, DateFormat::clockTime(t, calendar)); });
        return out;
    }
    // A fixed hour's step, not calendar arithmetic; a clock change shifts the marks.
    candidates(calendar.endOfHour(start).value_or(start), 3'600, [&](Date t) {
        // A 30-day span visits about 720 hours, yet only the few that get a label reach place.
        if (std::optional<std::string> label = hourlyLabel(range, t, calendar)) place(t, std::move(*label));
    });
    return out;
}

}  // namespace lumetry::HistoryDisplay
