/*
 * Turns the model's picked moment into plain values for display: a heading, an optional health
 * badge, a body kind and two lists of formatted app lines. of() only reads the model's current
 * state, so its result goes stale once the model signals a change and has to be asked for again.
 * The body kind it settles on is what note() turns into a sentence.
 */
#include "app/history/HistoryInspectorContent.h"

#include "core/base/Format.h"
#include "core/base/Saturating.h"
#include "core/history/HistoryDisplay.h"

namespace lumetry::HistoryInspectorContent {

std::optional<std::string> note(Body body)
{
    switch (body) {
        case Body::prompt: return std::nullopt;
        case Body::nothingRecorded: return "Nothing recorded then";
        case Body::reading: return "Reading…";
        case Body::apps: return "Lumetry keeps the busiest apps for every minute for 30 days";
        case Body::noDetail: return "No app detail for this time";
    }
    return std::nullopt;
}

Content of(const HistoryModel& model, Date now, const Calendar& calendar)
{
    Content content;
    const std::optional<Date> moment = model.moment();
    if (!moment) return content;
    content.heading = HistoryDisplay::momentHeading(*moment, now, calendar);
    // The badge follows the charted resource, so it stays unset when that bucket has no health,
    // even if another resource has some.
    if (const std::optional<StripCell> cell = model.momentCell(model.resource()); cell && cell->health) {
        content.badge = HistoryDisplay::stateBadge(model.resource(), *cell->health);
        content.badgeHealth = cell->health;
    }
    // appsRead() comes before apps().empty() because the list is also empty while its read is
    // pending.
    if (!model.momentHasReadings())
        content.body = Body::nothingRecorded;
    else if (!model.appsRead())
        content.body = Body::reading;
    else if (model.apps().empty())
        content.body = Body::noDetail;
    else
        content.body = Body::apps;
    if (content.body != Body::apps) return content;
    for (const MinuteAppRow& row : model.apps()) {
        AppLine line{.appID = row.appID, .name = row.name, .bundleIdentifier = row.bundleIdentifier};
        if (row.rank == AppRank::memory) {
            // A damaged stored value shows as 0 MB rather than anything undefined.
            line.value = Format::memory(saturatingCast<std::uint64_t>(row.value));
            content.memory.push_back(std::move(line));
        } else {
            line.value = Format::percent(row.value);
            content.cpu.push_back(std::move(line));
        }
    }
    return content;
}

}  // namespace lumetry::HistoryInspectorContent
