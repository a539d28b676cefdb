/*
 * Puts a health level chosen by the caller into words: headline, status, reason, contributors and
 * advice. Each resource function first fills a verdict through worded and then appends to it. All
 * but diskSpace list apps ranked by topApps. The CPU and disk activity reasons quote averages over
 * the window, while the app figures come from the newest snapshot, so the two need not add up.
 * Apps of the system category get an explanation instead of a suggestion to quit them.
 */
#include "core/health/Advice.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/base/Saturating.h"

namespace lumetry::Advice {
namespace {

constexpr std::uint64_t gibibyte = 1'073'741'824;

// Unlike quitLine this has no browser case, so a busy browser gets the quit line however many
// processes it has.
std::string cpuLine(const AppUsage& app)
{
    if (app.category == AppCategory::system) return systemLine(app);
    return "Quit " + app.name + " if it's not doing something you need.";
}

// Share of the whole machine, not of one core: 2 busy cores out of 8 give "25%". A core count
// below 1 is taken as 1, which avoids dividing by zero.
std::string coreShare(double cores, int coreCount) { return Format::percent(cores / std::max(coreCount, 1)); }

// Leaves contributors and advice for the caller to append. Callers assign the result over their
// whole verdict, so anything appended before that would be lost.
ResourceVerdict worded(Resource r, Health h, std::string headline, std::string shortStatus, std::string reason)
{
    return ResourceVerdict{.resource = r,
                           .health = h,
                           .headline = std::move(headline),
                           .shortStatus = std::move(shortStatus),
                           .reason = std::move(reason)};
}

std::vector<Contributor> cpuContributors(const std::vector<AppUsage>& apps, int coreCount)
{
    std::vector<Contributor> list;
    for (const AppUsage& a : apps) {
        list.push_back({.appID = a.id, .name = a.name, .value = coreShare(a.cpuCores, coreCount)});
    }
    return list;
}

// Ranking keys for topApps. The cast to double is exact up to 2^53 bytes, so footprints below that
// are ranked without rounding.
double byFootprint(const AppUsage& a) { return static_cast<double>(a.footprintBytes); }
double byCPU(const AppUsage& a) { return a.cpuCores; }
double byDisk(const AppUsage& a) { return a.diskBytesPerSecond; }

}  // namespace

std::vector<AppUsage> topApps(const Snapshot& snapshot, const std::function<double(const AppUsage&)>& key)
{
    // Computes each key once and sorts small pairs rather than whole records. The pointers refer
    // into snapshot.apps, which stays unchanged meanwhile; the returned list holds copies.
    std::vector<std::pair<double, const AppUsage*>> keyed;
    for (const AppUsage& a : snapshot.apps) {
        const double k = key(a);
        // Drops idle apps and also NaN, which would break the ordering that stable_sort requires.
        if (k > 0) keyed.emplace_back(k, &a);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<AppUsage> top;
    // Keys 2, 0, 7, 2, 1 give the apps with 7, 2 and 2. Fewer than three positive keys give a
    // shorter list, possibly an empty one, so callers check before using top[0].
    for (std::size_t i = 0; i < keyed.size() && i < 3; ++i) top.push_back(*keyed[i].second);
    return top;
}

std::string systemLine(const AppUsage& app)
{
    if (app.explanation) return app.name + " is part of the system. " + *app.explanation;
    return app.name + " is part of the system and usually settles on its own.";
}

std::string quitLine(const AppUsage& app)
{
    // A browser with a single process falls through to the quit line below.
    if (app.category == AppCategory::browsers && app.processCount >= 2)
        return "Close " + app.name + " tabs you don't need.";
    if (app.category == AppCategory::system) return systemLine(app);
    return "Quit " + app.name + " if it's not in use.";
}

std::string appHelp(const AppUsage& app)
{
    if (app.category == AppCategory::system) {
        // The explanation stands alone here, whereas systemLine puts it after a sentence naming
        // the app. System apps get no figure for freed memory.
        if (app.explanation) return *app.explanation;
        return app.name + " is part of the system and usually settles on its own.";
    }
    const std::string freed = "Quitting " + app.name + " would free about " + Format::memory(app.footprintBytes) + ".";
    if (app.category == AppCategory::browsers && app.processCount >= 2) return "Close tabs you don't need. " + freed;
    return freed;
}

ResourceVerdict memory(Health health, const Snapshot& snapshot)
{
    const MemoryReading& m = snapshot.memory;
    ResourceVerdict v;
    switch (health) {
        case Health::problem:
            v = worded(Resource::memory, health, "Your computer is slow because memory is full", "Memory full",
                       "Apps want more than your " + Format::ram(m.totalBytes) +
                           ", so Linux keeps moving data to disk and back. That's the stutter.");
            break;
        case Health::strain:
            v = worded(Resource::memory, health, "Memory is getting tight", "Memory tight",
                       "Linux is compressing memory to make room. Opening more apps will start the stutter.");
            break;
        case Health::ok:
            // The used amount keeps one decimal from 1 GB up, while the total is rounded to whole
            // GB: 6.2 of 15.6 reads "6.2 GB of 16 GB".
            v = worded(Resource::memory, health, "Memory is fine", "Healthy",
                       Format::memory(m.usedBytes) + " of " + Format::ram(m.totalBytes) + " in use.");
            break;
    }
    const std::vector<AppUsage> top = topApps(snapshot, byFootprint);
    for (const AppUsage& a : top) {
        Contributor c{.appID = a.id, .name = a.name, .value = Format::memory(a.footprintBytes)};
        if (a.processCount >= 2) c.detail = std::to_string(a.processCount) + " processes";
        v.contributors.push_back(std::move(c));
    }
    if (health != Health::ok && !top.empty()) {
        v.advice.push_back(quitLine(top[0]));
        // The largest app is named whatever its size, the second only from 1 GiB up: with apps of
        // 3 GB and 800 MB, only the first gets a line.
        if (top.size() >= 2 && top[1].footprintBytes >= gibibyte) v.advice.push_back(quitLine(top[1]));
    }
    return v;
}

ResourceVerdict cpu(Health health, const Snapshot& snapshot, const SnapshotWindow& window, const Diagnoser& diagnoser)
{
    const std::string busyText = Format::percent(diagnoser.busyAverage(window));
    const int cores = snapshot.cpu.coreCount;
    const std::string coresText = std::to_string(cores);
    const std::vector<AppUsage> top = topApps(snapshot, byCPU);
    // Looked up only at strain. At problem it stays empty, so the advice there goes to the top app
    // of the newest snapshot.
    const std::optional<AppUsage> hog = health == Health::strain ? diagnoser.cpuHog(window) : std::nullopt;

    ResourceVerdict v;
    switch (health) {
        case Health::problem:
            v = worded(Resource::cpu, health, "Your computer is slow because the CPU is maxed out", "CPU maxed",
                       busyText + " busy across all " + coresText + " cores over the last minute.");
            break;
        case Health::strain:
            if (hog) {
                // This is the threshold, not the time measured for the app. Truncating keeps
                // "over" true: 330 seconds reads as 5 minutes.
                const auto minutes = saturatingCast<std::int64_t>(diagnoser.thresholds.singleAppDuration / 60);
                v = worded(Resource::cpu, health, "One app is keeping the CPU busy", "CPU busy",
                           hog->name + " has used a full core for over " + std::to_string(minutes) + " minutes.");
            } else {
                v = worded(Resource::cpu, health, "The CPU is busy", "CPU busy",
                           busyText + " busy across " + coresText + " cores over the last minute.");
            }
            break;
        case Health::ok:
            v = worded(Resource::cpu, health, "CPU is fine", "Healthy",
                       busyText + " busy across " + coresText + " cores.");
            break;
    }
    v.contributors = cpuContributors(top, cores);
    if (health != Health::ok) {
        // The hog is judged over the window, so it need not be top[0]. With no hog and no app
        // above zero, no advice is added.
        if (hog) {
            v.advice.push_back(cpuLine(*hog));
        } else if (!top.empty()) {
            v.advice.push_back(cpuLine(top[0]));
        }
    }
    return v;
}

ResourceVerdict diskSpace(Health health, const Snapshot& snapshot, const Thresholds& thresholds)
{
    const DiskReading& d = snapshot.disk;
    // Decimal units, unlike memory: 500,000,000,000 bytes read "500 GB" here, where Format::memory
    // would give "465.7 GB".
    const std::string freeText = Format::disk(d.freeBytes);
    const std::string totalText = Format::disk(d.totalBytes);
    ResourceVerdict v;
    switch (health) {
        case Health::problem:
            v = worded(Resource::diskSpace, health, "Your disk is almost full", "Disk almost full",
                       d.freeBytes < thresholds.diskFreeProblemBytes
                           ? "Only " + freeText + " free. Below 10 GB, Linux slows down and updates fail."
                           : "Only " + freeText +
                                 " free, less than 5% of your disk. Linux slows down when the disk is this full.");
            break;
        case Health::strain:
            v = worded(Resource::diskSpace, health, "Disk space is running low", "Disk space low",
                       freeText + " free of " + totalText +
                           ". Linux needs free space to move memory to disk and to update.");
            break;
        case Health::ok:
            v = worded(Resource::diskSpace, health, "Disk space is fine", "Healthy",
                       freeText + " free of " + totalText + ".");
            break;
    }
    if (health != Health::ok) v.advice.push_back("Empty the Trash and delete big files you don't need.");
    return v;
}

ResourceVerdict diskActivity(Health health, const Snapshot& snapshot, const SnapshotWindow& window,
                             const Thresholds& thresholds)
{
    // Static, so the set is built on the first call and reused afterwards.
    static const std::set<Resource> excluding{Resource::diskActivity};
    const double rate = window.average(thresholds.averageWindow, excluding,
                                       [](const Snapshot& s) { return s.disk.trafficBytesPerSecond(); });
    const std::string rateText = Format::rate(rate);
    // Strain and problem share one wording; only the health stored in the verdict tells them
    // apart.
    ResourceVerdict v = health == Health::ok
                            ? worded(Resource::diskActivity, health, "Disk activity is normal", "Healthy",
                                     rateText + " of reading and writing.")
                            : worded(Resource::diskActivity, health, "The disk is very busy", "Disk busy",
                                     rateText + " of reading and writing over the last minute.");
    // The loop keeps the returned list alive until it ends, so the reference stays valid.
    for (const AppUsage& a : topApps(snapshot, byDisk)) {
        v.contributors.push_back({.appID = a.id, .name = a.name, .value = Format::rate(a.diskBytesPerSecond)});
    }
    if (health != Health::ok) v.advice.push_back("This usually settles on its own.");
    return v;
}

// The words depend on the health alone; no temperature is quoted.
ResourceVerdict heat(Health health, const Snapshot& snapshot)
{
    ResourceVerdict v;
    switch (health) {
        case Health::problem:
            v = worded(Resource::heat, health, "Your computer is very hot and running much slower", "Very hot",
                       "Linux is holding back hard to cool down.");
            break;
        case Health::strain:
            v = worded(Resource::heat, health, "Your computer is hot and slowing itself down", "Hot",
                       "Linux lowers speed to cool down.");
            break;
        case Health::ok:
            v = worded(Resource::heat, health, "Temperature is normal", "Healthy", "No slowdown from heat.");
            break;
    }
    // Apps are ranked by CPU use, with the same shares of the whole machine as in cpu.
    v.contributors = cpuContributors(topApps(snapshot, byCPU), snapshot.cpu.coreCount);
    if (health != Health::ok) v.advice.push_back("Close heavy apps and keep the vents clear.");
    return v;
}

}  // namespace lumetry::Advice
