/*
 * Turns model phases, ranges and slow periods into the words the history screen shows. The
 * functions keep no state and take `now` and the calendar as arguments, so the same input gives
 * the same text.
 */
#include "app/history/HistoryScreenText.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/history/AlertDisplay.h"
#include "core/history/HistoryDisplay.h"

namespace lumetry::HistoryScreenText {

std::string bucketText(HistoryRange range)
{
    // The lengths are written out, not computed, so a changed bucket size must be changed here
    // too. An hour in 15-second steps is 240 buckets, a day in 5-minute steps 288.
    switch (range) {
        case HistoryRange::hour: return "15 seconds";
        case HistoryRange::day: return "5 minutes";
        case HistoryRange::week: return "30 minutes";
        case HistoryRange::month: return "2 hours";
    }
    return "";
}

std::string stripName(Resource resource, HistoryRange range)
{
    return std::string(title(resource)) + " over " + std::string(rawValue(range));
}

std::string chartEmptyText(HistoryModel::Phase phase)
{
    return phase == HistoryModel::Phase::reading ? "Reading history…" : "No history yet";
}

std::string slowEmptyText(HistoryModel::Phase phase, bool hasPoints)
{
    // Reading wins over `hasPoints`, so nothing is said about slow periods before the read has
    // finished.
    if (phase == HistoryModel::Phase::reading) return "Reading history…";
    if (hasPoints) return "No slow periods yet. A slow period is when something stays red for at least a minute.";
    return "A slow period is when something stays red for at least a minute. None have been recorded yet.";
}

SlowRow slowRow(const EpisodeRow& episode, Date now, const Calendar& calendar)
{
    // A period without an end is still running and is measured up to `now`: started at 1,000 s
    // with `now` at 2,500 s, it has lasted 1,500 s. A start later than `now` would give a negative
    // length, which is held at 0 below.
    const Date end = episode.end.value_or(now);
    return SlowRow{
        .type = std::string(title(episode.resource)),
        .when = AlertDisplay::dayLabel(episode.start, now, calendar) + ", " +
                HistoryDisplay::timeRange(episode.start, episode.end, calendar, now),
        .stillHappening = !episode.end.has_value(),
        .lasted = Format::elapsed(std::max(0.0, end - episode.start)),
        .worst = HistoryDisplay::worstPoint(episode),
        .topApp = episode.topApp,
        .topValue = episode.topApp ? episode.topValue : std::nullopt,
    };
}

}  // namespace lumetry::HistoryScreenText
