/*
 * Builds an AlertsModel from fixed sample alerts, without a recorder, so opening or refreshing it
 * reads nothing. Each sample is placed by its distance back from `now`, which keeps the day groups
 * and durations alike whenever it is built.
 */
#include "app/history/AlertsFixture.h"

#include <optional>
#include <string>

namespace lumetry {

namespace AlertsFixture {

std::unique_ptr<AlertsModel> model(Date now)
{
    // `offset` is seconds from the alert back to `now`; `duration` is seconds from the start to
    // the end, and none means the alert is still open.
    struct Sample {
        std::int64_t id;
        Resource resource;
        double offset;
        std::optional<double> duration;
        const char* message;
        std::optional<std::string> cause;
        bool read;
    };
    const char* memoryFull = "Your computer is slow because memory is full";
    const char* cpuMaxed = "Your computer is slow because the CPU is maxed out";
    const Sample samples[] = {
        {1, Resource::memory, 720, std::nullopt, memoryFull, "Google Chrome 11.0 GB", false},
        {2, Resource::cpu, 11'520, 480, cpuMaxed, "python3.12 62%", false},
        {3, Resource::memory, 18'000, 840, memoryFull, "Google Chrome 10.6 GB", true},
        {4, Resource::diskSpace, 108'000, 7'500, "Your disk is almost full", std::nullopt, true},
        {5, Resource::memory, 122'400, 2'100, memoryFull, "Google Chrome 10.8 GB", true},
        {6, Resource::memory, 187'200, 4'200, memoryFull, "Google Chrome 10.9 GB", true},
        {7, Resource::cpu, 205'200, 1'260, cpuMaxed, "python3.12 66%", true},
    };
    std::vector<AlertRow> rows;
    for (const Sample& s : samples) {
        const Date time = now - s.offset;
        // An alert starts 120 s before its time. Sample 2 has time now - 11,520, so it started at
        // now - 11,640 and, lasting 480, cleared at now - 11,160. A duration under 120 would end
        // an alert before its own time.
        const Date started = time - 120;
        std::optional<Date> cleared;
        if (s.duration) cleared = started + *s.duration;
        rows.push_back({.id = s.id,
                        .time = time,
                        .started = started,
                        .resource = s.resource,
                        .message = s.message,
                        .cause = s.cause,
                        .cleared = cleared,
                        .read = s.read});
    }
    // AlertsModel::isUnread() looks in this set and not at `read`, so the ids here must be those
    // of the samples with `read` false.
    return std::make_unique<AlertsModel>(std::move(rows), std::set<std::int64_t>{1, 2});
}

}  // namespace AlertsFixture

}  // namespace lumetry
