/*
 * Turns a snapshot, a verdict, a quit result and a history failure into the plain values the tray
 * panel shows. The work goes in stages: the history note first, then the header from the verdict,
 * and the rest once both snapshot and verdict are there. Rows, reason and advice all come from the
 * one resource verdict that focus picks, while the rings cover a fixed list of resources. Nothing
 * is kept between calls.
 */
#include "app/monitor/PanelContent.h"

#include "app/section/HistoryUnavailable.h"
#include "core/base/Format.h"
#include "core/health/QuitPolicy.h"
#include "core/health/TileSummary.h"

namespace lumetry {

std::optional<ResourceVerdict> PanelContent::focus(const Verdict& verdict)
{
    if (std::optional<ResourceVerdict> lead = verdict.lead()) return lead;
    return verdict.resource(Resource::memory);
}

PanelContent PanelContent::make(const std::optional<Snapshot>& snapshot, const std::optional<Verdict>& verdict,
                                const std::optional<AppQuitter::Result>& result, std::int32_t ownPID,
                                const std::optional<std::string>& historyFailure)
{
    PanelContent c;
    // Shown whether or not there is a reading yet: history may stop at open.
    if (historyFailure)
        c.history =
            Note{HistoryUnavailable::icon, HistoryUnavailable::title, HistoryUnavailable::message, *historyFailure};
    // The header needs the verdict alone, so pill and status are filled even while a missing
    // snapshot keeps the body in its reading state.
    if (verdict) {
        c.health = verdict->overall();
        const std::optional<ResourceVerdict> lead = verdict->lead();
        c.status = lead ? lead->shortStatus : "Healthy";
    } else {
        c.status = "Reading…";
    }
    // Leaving here keeps reading at true and drops a quit result too: outcome is set further down.
    if (!snapshot || !verdict) return c;
    c.reading = false;

    static constexpr std::pair<Resource, const char*> ringTitles[] = {
        {Resource::memory, "Memory"}, {Resource::cpu, "CPU"}, {Resource::diskSpace, "Disk"}, {Resource::heat, "Heat"}};
    // The order of this table is the order of the rings.
    for (const auto& [resource, title] : ringTitles) {
        const std::optional<ResourceVerdict> rv = verdict->resource(resource);
        c.rings.push_back({title, gauge(*snapshot, resource), rv ? rv->health : Health::ok});
    }

    const std::optional<ResourceVerdict> lead = verdict->lead();
    c.headline = lead ? lead->headline : "Your computer is running fine";
    const std::optional<ResourceVerdict> f = focus(*verdict);
    if (f) {
        c.reason = f->reason;
        for (std::size_t i = 0; i < f->contributors.size(); ++i) {
            const Contributor& who = f->contributors[i];
            Row row{.appID = who.appID, .name = who.name, .detail = who.detail, .value = who.value};
            // Contributors of a healthy resource get no coloured dot; otherwise the first row
            // alone carries the health.
            if (i == 0 && f->health != Health::ok) row.dot = f->health;
            // An app the snapshot doesn't hold, or one the policy refuses, leaves quittable empty
            // and so gets no Quit button.
            if (std::optional<AppUsage> app = snapshot->app(who.appID)) {
                if (!QuitPolicy::refusal(*app, ownPID)) row.quittable = std::move(app);
            }
            c.rows.push_back(std::move(row));
        }
        if (!f->advice.empty()) {
            std::string joined;
            // Single spaces go between the lines: "A" and "B" give "A B".
            for (const std::string& line : f->advice) joined += (joined.empty() ? "" : " ") + line;
            c.advice = joined;
        }
    }
    if (result) c.outcome = Outcome{result->message, result->offerForce};
    if (snapshot->battery && snapshot->battery->onBattery) c.battery = snapshot->battery;
    c.tips = verdict->tips;
    return c;
}

namespace BatteryText {

std::string status(const BatteryReading& battery)
{
    std::string text = std::to_string(battery.percent) + "%";
    // The estimate is in minutes and is passed on as seconds: 95 becomes 5700.
    if (battery.minutesLeft) text += " · " + Format::elapsed(*battery.minutesLeft * 60.0) + " left";
    return text;
}

std::string heading(const std::optional<std::string>& sinceTime)
{
    return sinceTime ? "Most energy since " + *sinceTime : "Most energy";
}

}  // namespace BatteryText

}  // namespace lumetry
