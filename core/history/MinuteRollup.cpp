/*
 * Accumulates snapshots into an open sample and an open minute, and hands back rows as they close.
 * Each snapshot first closes what it cannot join, then adds its values weighted by its interval,
 * then closes the sample if it is long enough. Samples and minutes close independently, so a
 * sample may cross a minute boundary. App totals live beside the open minute and are ranked, then
 * reset, when it closes; a final flush is needed to get the last open rows.
 */
#include "core/history/MinuteRollup.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumetry {

namespace {

// Metrics a sample keeps as their last value; the others are averaged over time.
constexpr bool isLevel(HistoryMetric m)
{
    // A metric not listed here falls to the default and is averaged.
    switch (m) {
        case HistoryMetric::memoryUsed:
        case HistoryMetric::compressed:
        case HistoryMetric::swapUsed:
        case HistoryMetric::pressure:
        case HistoryMetric::diskFree:
        case HistoryMetric::thermal: return true;
        default: return false;
    }
}

std::size_t index(HistoryMetric m) { return static_cast<std::size_t>(m); }
std::size_t index(Resource r) { return static_cast<std::size_t>(r); }

void raise(std::optional<Health>& slot, Health h) { slot = slot ? worst(*slot, h) : h; }

// Into a sample's std::map or a minute's CaseMap.
template <typename HealthByResource>
HealthByResource healthMap(const std::array<std::optional<Health>, 5>& slots)
{
    HealthByResource out;
    for (Resource r : allCases<Resource>) {
        if (slots[index(r)]) out.emplace(r, *slots[index(r)]);
    }
    return out;
}

}  // namespace

void MinuteRollup::Weighted::add(double v, double dt)
{
    // A zero dt adds nothing to the mean, yet the value still widens low and high.
    weight += dt;
    sum += dt * v;
    if (v < low) low = v;
    if (high <= v) high = v;
}

// Floor also rounds times before 1970 downwards: 125 gives 120 and -10 gives -60.
Date MinuteRollup::minuteKey(Date t) { return Date{std::floor(t.secondsSince1970 / 60.0) * 60.0}; }

SampleRow MinuteRollup::SampleAccumulator::row() const
{
    SampleRow row{.time = end, .span = span, .values = {}, .health = healthMap<std::map<Resource, Health>>(health)};
    for (HistoryMetric m : allCases<HistoryMetric>) {
        if (isLevel(m)) {
            if (levels[index(m)]) row.values.emplace(m, *levels[index(m)]);
        } else if (const Weighted& w = rates[index(m)]; w.weight > 0) {
            row.values.emplace(m, w.sum / w.weight);
        }
    }
    return row;
}

MinuteRollupOutput MinuteRollup::ingest(const Snapshot& snapshot, const DisplayedHealth& displayed)
{
    MinuteRollupOutput out;
    const Date t = snapshot.timestamp;
    const Date key = minuteKey(t);

    // A long pause means the computer slept or sampling stopped; a clock set back
    // is no reading across either, so it ends the sample the same way.
    if (lastTimestamp_) {
        const double step = t - *lastTimestamp_;
        // Only the sample ends here; the minute stays open unless the key changes below.
        if (step > maxGap || step < 0) closeSample(out);
    }
    if (minute_ && minute_->key != key) closeMinute(out);
    lastTimestamp_ = t;

    const double dt = snapshot.interval >= 0 ? snapshot.interval : 0;  // NaN fails the test too
    if (!minute_) minute_ = MinuteAccumulator{.key = key};
    if (!sample_) sample_ = SampleAccumulator{};
    MinuteAccumulator& minute = *minute_;
    SampleAccumulator& sample = *sample_;

    sample.span += dt;
    // The whole interval goes to the minute holding the timestamp: a reading at 61 covering 2 s
    // credits both seconds to the minute starting at 60. So covered can pass 60.
    minute.covered += dt;
    sample.end = t;

    for (HistoryMetric m : allCases<HistoryMetric>) {
        const std::optional<double> v = value(m, snapshot);
        if (!v) {
            // A level describes the sample's end, so an unavailable reading clears the earlier
            // one; rates keep what they gathered.
            if (isLevel(m)) sample.levels[index(m)].reset();
            continue;
        }
        if (isLevel(m)) {
            sample.levels[index(m)] = *v;
        } else {
            sample.rates[index(m)].add(*v, dt);
        }
        minute.stats[index(m)].add(*v, dt);
    }

    for (const auto& [r, h] : displayed) {
        if (snapshot.unavailable.contains(r)) continue;
        raise(sample.health[index(r)], h);
        raise(minute.worst[index(r)], h);
    }

    // At least one core, so a count of zero cannot divide by zero. Two busy cores of eight for 2 s
    // add 0.5.
    const double cores = std::max(1, snapshot.cpu.coreCount);
    for (const AppUsage& app : snapshot.apps) {
        AppTotals& totals = apps_[app.id];
        totals.seen = true;
        totals.name = app.name;
        if (app.bundleIdentifier) totals.bundleIdentifier = app.bundleIdentifier;
        totals.memory += dt * static_cast<double>(app.footprintBytes);
        totals.cpu += dt * app.cpuCores / cores;
    }

    // With 2-second intervals the span goes 2, 4, 6, so the third snapshot closes the sample.
    if (sample.span >= sampleSpan) closeSample(out);
    return out;
}

MinuteRollupOutput MinuteRollup::flush()
{
    MinuteRollupOutput out;
    closeSample(out);
    closeMinute(out);
    // Forgetting the timestamp keeps the next snapshot from being measured against one before the
    // flush.
    lastTimestamp_.reset();
    return out;
}

void MinuteRollup::closeSample(MinuteRollupOutput& out)
{
    if (!sample_) return;
    out.samples.push_back(sample_->row());
    sample_.reset();
}

void MinuteRollup::closeMinute(MinuteRollupOutput& out)
{
    if (!minute_) return;
    const MinuteAccumulator minute = std::move(*minute_);
    minute_.reset();

    // The row caps covered at 60, while averages use the uncapped weight they were summed with.
    MinuteRow row{.minute = minute.key,
                  .covered = std::min(minute.covered, 60.0),
                  .stats = {},
                  .worst = healthMap<CaseMap<Resource, Health>>(minute.worst)};
    for (HistoryMetric m : allCases<HistoryMetric>) {
        const Weighted& w = minute.stats[index(m)];
        if (w.weight > 0) row.stats.emplace(m, Stat{w.sum / w.weight, w.low, w.high});
    }
    out.minutes.push_back(std::move(row));

    // The ranking divides by covered, so a minute without time gets no app rows.
    if (minute.covered > 0) {
        rank(minute, AppRank::memory, out);
        rank(minute, AppRank::cpu, out);
    }
    // The next minute's totals start afresh, without a bundle identifier.
    std::erase_if(apps_, [](const auto& entry) { return !entry.second.seen; });
    // Clearing seen marks an entry for removal at the next close unless a snapshot uses it again.
    for (auto& [id, totals] : apps_) totals = AppTotals{.seen = false, .name = std::move(totals.name)};
}

void MinuteRollup::rank(const MinuteAccumulator& minute, AppRank list, MinuteRollupOutput& out) const
{
    using Entry = const std::pair<const std::string, AppTotals>*;
    const auto total = [list](Entry e) { return list == AppRank::memory ? e->second.memory : e->second.cpu; };

    // Pointers into apps_ avoid copying the totals and stay valid because the map is not changed
    // here.
    std::vector<Entry> entries;
    entries.reserve(apps_.size());
    for (const auto& entry : apps_) {
        if (entry.second.seen && total(&entry) > 0) entries.push_back(&entry);
    }
    // Totals first, then name, then id: a total order (ids are unique), so
    // the first five come out as a stable sort would give them, whatever the
    // hash map's order.
    const std::size_t count = std::min<std::size_t>(entries.size(), topAppCount);
    std::partial_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(count), entries.end(),
                      [&](Entry a, Entry b) {
                          if (total(a) != total(b)) return total(a) > total(b);
                          if (a->second.name != b->second.name) return a->second.name < b->second.name;
                          return a->first < b->first;
                      });
    for (std::size_t i = 0; i < count; ++i) {
        const Entry e = entries[i];
        // Divided by the whole minute's coverage, not the app's own time: 100 bytes held for 30 of
        // 60 s gives 50.
        out.apps.push_back(MinuteAppRow{.minute = minute.key,
                                        .rank = list,
                                        .position = static_cast<int>(i) + 1,
                                        .appID = e->first,
                                        .name = e->second.name,
                                        .bundleIdentifier = e->second.bundleIdentifier,
                                        .value = total(e) / minute.covered});
    }
}

}  // namespace lumetry
