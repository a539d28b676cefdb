/*
 * Builds a made-up day of history that depends on nothing but the time passed in, so equal times
 * give equal models. point derives each minute's readings and health from its age in minutes,
 * while model lists the slow periods and app rows at offsets in seconds from the same end. The two
 * are matched by hand: a window changed in one has to be changed in the other, as with minutes 283
 * to 269 and the period from e - 16'980 to e - 16'140.
 */
#include "app/history/HistoryFixture.h"

#include <cmath>

namespace lumetry {

namespace {

constexpr double gigabyte = 1'073'741'824.0;

// Both ends count, so 269 to 283 covers 15 minutes.
bool within(int m, int low, int high) { return m >= low && m <= high; }

// m counts minutes back from the end, so a larger m is an earlier point.
HistoryPoint point(Date end, int m)
{
    // A slow wave, one turn in about 232 minutes, that keeps the quiet stretches from being flat:
    // memory drifts between 8.7 and 10.3 gigabytes.
    const double w = std::sin(m / 37.0);
    HistoryPoint p{.time = end - 60.0 * m, .span = 60};

    double memory = (9.5 + 0.8 * w) * gigabyte;
    Health memoryHealth = Health::ok;
    bool swapping = false;
    // The narrow windows are tested first because they lie inside the wider ones below; in the
    // other order no minute would reach problem. Minutes 250 to 300 thus show strain on both sides
    // of the problem at 269 to 283.
    if (within(m, 0, 11) || within(m, 269, 283)) {
        memory = 15.2 * gigabyte;
        memoryHealth = Health::problem;
        swapping = true;
    } else if (within(m, 0, 30) || within(m, 250, 300)) {
        memory = 13.0 * gigabyte;
        memoryHealth = Health::strain;
    }

    double busy = 0.22 + 0.06 * w;
    Health cpuHealth = Health::ok;
    if (within(m, 198, 206)) {
        busy = 0.95;
        cpuHealth = Health::problem;
    } else if (within(m, 190, 215)) {
        busy = 0.75;
        cpuHealth = Health::strain;
    }

    const bool diskRed = within(m, 1'010, 1'135);
    const double free = diskRed ? 9'400'000'000.0 : 18'400'000'000.0;

    p.stats[HistoryMetric::memoryUsed] = Stat{memory, memory * 0.94, memory * 1.06};
    p.stats[HistoryMetric::swapTraffic] = Stat{swapping ? 24'000'000.0 : 0.0, 0, swapping ? 38'000'000.0 : 0.0};
    p.stats[HistoryMetric::cpuBusy] = Stat{busy, busy * 0.85, busy * 1.15};
    p.stats[HistoryMetric::diskFree] = Stat{free, free, free};
    p.stats[HistoryMetric::diskTraffic] = Stat{2'000'000, 1'000'000, 3'000'000};
    p.stats[HistoryMetric::thermal] = Stat{0, 0, 0};

    p.health[Resource::memory] = memoryHealth;
    p.health[Resource::cpu] = cpuHealth;
    // Disk space is at strain for the rest of the day, never ok.
    p.health[Resource::diskSpace] = diskRed ? Health::problem : Health::strain;
    p.health[Resource::diskActivity] = Health::ok;
    p.health[Resource::heat] = Health::ok;
    return p;
}

MinuteAppRow app(Date minute, AppRank rank, int position, const char* id, const char* name, double value)
{
    return MinuteAppRow{
        .minute = minute, .rank = rank, .position = position, .appID = id, .name = name, .value = value};
}

}  // namespace

namespace HistoryFixture {

std::unique_ptr<HistoryModel> model(Date now)
{
    // Rounded down to a whole minute, so 125 seconds becomes 120 and every point lies on a minute
    // boundary.
    const Date e{std::floor(now.secondsSince1970 / 60.0) * 60.0};

    std::vector<HistoryPoint> points;
    // 1,440 minutes less the two gaps of 421 and 46 leaves 973.
    points.reserve(973);
    // Oldest first. The last point starts one minute before the end and spans 60 seconds, so it
    // closes exactly at e.
    for (int m = 1'440; m >= 1; --m) {
        if (within(m, 450, 870) || within(m, 55, 100)) continue;
        points.push_back(point(e, m));
    }

    // Listed from the latest start to the earliest. The first has no end, so it is still going on
    // at e.
    std::vector<EpisodeRow> episodes = {
        {.resource = Resource::memory,
         .start = e - 660,
         .end = std::nullopt,
         .peak = 1.0,
         .peakText = "38 MB/s",
         .topApp = "Google Chrome",
         .topValue = "11.0 GB"},
        {.resource = Resource::cpu,
         .start = e - 12'360,
         .end = e - 11'880,
         .peak = 1.0,
         .peakText = "97%",
         .topApp = "python3.12",
         .topValue = "62%"},
        {.resource = Resource::memory,
         .start = e - 16'980,
         .end = e - 16'140,
         .peak = 1.0,
         .peakText = "44 MB/s",
         .topApp = "Google Chrome",
         .topValue = "10.6 GB"},
        {.resource = Resource::diskSpace,
         .start = e - 68'100,
         .end = e - 60'600,
         .peak = 1.0,
         .peakText = "9.4 GB",
         .topApp = std::nullopt,
         .topValue = std::nullopt},
    };

    // 278 minutes back, five minutes into the earlier memory period. The app rows carry this same
    // minute and it is passed on as the picked moment, so the two match.
    const Date minute = e - 16'680;
    std::vector<MinuteAppRow> apps = {
        app(minute, AppRank::memory, 1, "chrome", "Google Chrome", 10.6 * gigabyte),
        app(minute, AppRank::memory, 2, "python", "python3.12", 2.9 * gigabyte),
        app(minute, AppRank::memory, 3, "orb", "OrbStack", 2.5 * gigabyte),
        app(minute, AppRank::memory, 4, "claude", "Claude", 2.4 * gigabyte),
        app(minute, AppRank::memory, 5, "node", "node", 2.2 * gigabyte),
        app(minute, AppRank::cpu, 1, "python", "python3.12", 0.24),
        app(minute, AppRank::cpu, 2, "chrome", "Google Chrome", 0.18),
        app(minute, AppRank::cpu, 3, "node", "node", 0.06),
        app(minute, AppRank::cpu, 4, "claude", "Claude", 0.05),
        app(minute, AppRank::cpu, 5, "orb", "OrbStack", 0.04),
    };

    return std::make_unique<HistoryModel>(std::move(points), std::move(episodes), std::move(apps), e, minute);
}

}  // namespace HistoryFixture

}  // namespace lumetry
