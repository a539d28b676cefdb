/*
 * Turns a window of snapshots into a health level per resource, and then into a worded verdict.
 * health judges the newest snapshot, together with averages over the window where one moment says
 * too little. verdict takes the levels the caller wants displayed, which may differ from the fresh
 * ones, and hands each to Advice for its text. busyAverage, cpuHog and swapMoved do the measuring
 * that health and tips build on.
 */
#include "core/health/Diagnoser.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "core/base/Saturating.h"
#include "core/health/Advice.h"

namespace lumetry {
namespace {

double swapTraffic(const Snapshot& s) { return s.memory.swapTrafficBytesPerSecond(); }
double diskTraffic(const Snapshot& s) { return s.disk.trafficBytesPerSecond(); }

const std::set<Resource> nothing{};

ResourceVerdict unavailableVerdict(Resource r)
{
    return ResourceVerdict{
        .resource = r,
        .health = Health::ok,
        .headline = std::string(title(r)) + " reading unavailable",
        .shortStatus = "Unavailable",
        .reason = "Linux didn't return this reading.",
    };
}

}  // namespace

HealthMap Diagnoser::health(const SnapshotWindow& window) const
{
    HealthMap result;
    const Snapshot* latest = window.latest();
    if (!latest) return result;
    for (Resource r : allCases<Resource>) {
        // Fields of an unmeasured resource may hold mere defaults, and judging them could raise a
        // false alarm: a free-byte count of 0 would read as a full disk.
        result[r] = latest->unavailable.contains(r) ? Health::ok : health(r, window, *latest);
    }
    return result;
}

Health Diagnoser::health(Resource resource, const SnapshotWindow& window, const Snapshot& latest) const
{
    const Thresholds& t = thresholds;
    switch (resource) {
        case Resource::memory: {
            static const std::set<Resource> excluding{Resource::memory};
            const double coverage = window.covered(t.averageWindow, excluding);
            const double swapAverage = window.average(t.averageWindow, excluding, swapTraffic);
            const MemoryReading& m = latest.memory;
            if (m.pressureLevel > 3) return Health::problem;
            // The average counts only once enough of its window is covered, so a short burst right
            // after the start can't raise a problem.
            if (coverage >= t.minimumCoverage && swapAverage >= t.swapTrafficForProblem) return Health::problem;
            if (m.pressureLevel > 1) return Health::strain;
            // Much swap in use is strain only while it still moves; when idle, tips mentions it
            // instead.
            if (static_cast<double>(m.swapUsedBytes) > t.swapShareOfRAMForStrain * static_cast<double>(m.totalBytes) &&
                swapMoved(window))
                return Health::strain;
            return Health::ok;
        }
        case Resource::cpu: {
            static const std::set<Resource> excluding{Resource::cpu};
            const double coverage = window.covered(t.averageWindow, excluding);
            const double busy = busyAverage(window);
            if (coverage >= t.minimumCoverage) {
                if (busy >= t.cpuProblem) return Health::problem;
                if (busy >= t.cpuStrain) return Health::strain;
            }
            // One app can hold a core while the total stays low: one of 8 cores is only 12.5
            // percent busy overall.
            if (cpuHog(window)) return Health::strain;
            return Health::ok;
        }
        case Resource::diskSpace: {
            const DiskReading& d = latest.disk;
            const double fraction = d.freeFraction();
            // The share and the byte count are tested separately, because a large share of a small
            // volume can still be few bytes.
            if (fraction < t.diskFreeProblemFraction || d.freeBytes < t.diskFreeProblemBytes) return Health::problem;
            if (fraction < t.diskFreeStrainFraction) return Health::strain;
            if (d.freeBytes < t.diskFreeStrainBytes) return Health::strain;
            return Health::ok;
        }
        case Resource::diskActivity: {
            static const std::set<Resource> excluding{Resource::diskActivity, Resource::memory};
            if (window.covered(t.averageWindow, excluding) < t.minimumCoverage) return Health::ok;
            // Swapping also passes through the disk, so it is taken off to keep memory trouble
            // from being reported twice: 50 MB/s of traffic with 40 MB/s of swap leaves 10. That
            // is why the excluded set names memory as well.
            const double net = window.average(t.averageWindow, excluding,
                                              [](const Snapshot& s) { return diskTraffic(s) - swapTraffic(s); });
            return net >= t.diskActivityStrain ? Health::strain : Health::ok;
        }
        case Resource::heat:
            if (latest.thermal == ThermalLevel::critical) return Health::problem;
            if (latest.thermal == ThermalLevel::serious) return Health::strain;
            return Health::ok;
    }
    return Health::ok;
}

// The rounded value is what gets compared with the thresholds, so a mean of 0.847 counts as 0.85.
double Diagnoser::busyAverage(const SnapshotWindow& window) const
{
    static const std::set<Resource> excluding{Resource::cpu};
    const double mean =
        window.average(thresholds.averageWindow, excluding, [](const Snapshot& s) { return s.cpu.busyFraction; });
    // nearbyint rounds halves to even in the default rounding mode.
    return std::nearbyint(mean * 100) / 100;
}

std::optional<AppUsage> Diagnoser::cpuHog(const SnapshotWindow& window) const
{
    const Snapshot* latest = window.latest();
    if (!latest) return std::nullopt;
    const Thresholds& t = thresholds;
    // Five percent of the look-back may be missing: a 300-second one needs 285 covered seconds.
    if (window.covered(t.singleAppDuration, nothing) < 0.95 * t.singleAppDuration) return std::nullopt;
    const std::vector<const Snapshot*> list = window.recent(t.singleAppDuration, nothing);
    const double n = static_cast<double>(list.size());

    // Runs on every tick over minutes of snapshots, nearly all of whose apps
    // are below the bar: only an app above it is looked at further.
    std::unordered_map<std::string_view, int> count;
    for (const Snapshot* s : list) {
        for (auto app = s->apps.begin(); app != s->apps.end(); ++app) {
            if (!(app->cpuCores >= t.singleAppCores)) continue;
            // Only the first entry of an id counts.
            const auto first = std::find_if(s->apps.begin(), app, [&](const AppUsage& a) { return a.id == app->id; });
            // An id is counted at most once per snapshot, so c / n below can't exceed 1.
            if (first == app) ++count[app->id];
        }
    }

    // Candidates come from the newest snapshot, busiest first, so an app that has quit is never
    // named. With 20 snapshots and a share of 0.9, an app that reached the bar in 19 passes at
    // 0.95, even if it is below the bar just now.
    std::vector<const AppUsage*> candidates;
    candidates.reserve(latest->apps.size());
    for (const AppUsage& app : latest->apps) candidates.push_back(&app);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const AppUsage* a, const AppUsage* b) { return a->cpuCores > b->cpuCores; });
    for (const AppUsage* app : candidates) {
        auto found = count.find(app->id);
        const double c = found == count.end() ? 0 : found->second;
        if (c / n >= t.singleAppShare) return *app;
    }
    return std::nullopt;
}

bool Diagnoser::swapMoved(const SnapshotWindow& window) const
{
    for (const Snapshot* s : window.recent(thresholds.swapActivityLookback, nothing)) {
        if (swapTraffic(*s) > 0) return true;
    }
    return false;
}

std::vector<Tip> Diagnoser::tips(const SnapshotWindow& window) const
{
    std::vector<Tip> list;
    const Snapshot* latest = window.latest();
    if (!latest) return list;
    const Thresholds& t = thresholds;
    if (latest->lowPowerMode) list.push_back(Tip::lowPowerMode());
    if (latest->uptime >= t.longUptime) list.push_back(Tip::longUptime(saturatingCast<int>(latest->uptime / 86'400)));
    const MemoryReading& m = latest->memory;
    // The same size test as in health with swapMoved turned round, so swap size gives either
    // strain or this tip, not both. The coverage test is needed because a short window without
    // movement doesn't show that swap is idle.
    if (static_cast<double>(m.swapUsedBytes) > t.swapShareOfRAMForStrain * static_cast<double>(m.totalBytes) &&
        !swapMoved(window) && window.covered(t.swapActivityLookback, nothing) >= 0.95 * t.swapActivityLookback) {
        list.push_back(Tip::idleSwap(m.swapUsedBytes));
    }
    return list;
}

std::optional<Verdict> Diagnoser::verdict(const SnapshotWindow& window, const HealthMap& displayed) const
{
    const Snapshot* latest = window.latest();
    if (!latest) return std::nullopt;
    Verdict v;
    v.tips = tips(window);
    for (Resource r : allCases<Resource>) {
        const auto shown = displayed.find(r);
        const Health h = shown == displayed.end() ? Health::ok : shown->second;
        // Takes precedence over the displayed level: whatever that level is, the newest snapshot
        // has no reading for Advice to describe.
        if (latest->unavailable.contains(r)) {
            v.resources.push_back(unavailableVerdict(r));
            continue;
        }
        switch (r) {
            case Resource::memory: v.resources.push_back(Advice::memory(h, *latest)); break;
            case Resource::cpu: v.resources.push_back(Advice::cpu(h, *latest, window, *this)); break;
            case Resource::diskSpace: v.resources.push_back(Advice::diskSpace(h, *latest, thresholds)); break;
            case Resource::diskActivity:
                v.resources.push_back(Advice::diskActivity(h, *latest, window, thresholds));
                break;
            case Resource::heat: v.resources.push_back(Advice::heat(h, *latest)); break;
        }
    }
    return v;
}

}  // namespace lumetry
