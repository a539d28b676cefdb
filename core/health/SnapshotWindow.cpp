#include "core/health/SnapshotWindow.h"

#include <utility>

namespace lumetry {
namespace {

// Time a snapshot covers; a made-up snapshot with a negative or NaN interval covers none.
double coveredSeconds(const Snapshot& s) { return s.interval > 0 ? s.interval : 0; }

bool intersects(const std::set<Resource>& unavailable, const std::set<Resource>& excluding)
{
    if (unavailable.empty()) return false;
    for (Resource r : excluding) {
        if (unavailable.contains(r)) return true;
    }
    return false;
}

}  // namespace

SnapshotWindow::SnapshotWindow(double span) : span_(span) {}

SnapshotWindow::SnapshotWindow(const std::vector<Snapshot>& snapshots, double span) : span_(span)
{
    for (const Snapshot& s : snapshots) append(s);
}

void SnapshotWindow::append(Snapshot snapshot)
{
    if (!snapshots_.empty() && snapshot.timestamp < snapshots_.back().timestamp) snapshots_.clear();
    const Date cutoff = snapshot.timestamp - span_;
    snapshots_.push_back(std::move(snapshot));
    // Appended in time order, so the old ones are at the front.
    while (!snapshots_.empty() && snapshots_.front().timestamp < cutoff) snapshots_.pop_front();
}

void SnapshotWindow::appendKeepingOlderLean(Snapshot snapshot, double keepCores)
{
    if (!snapshots_.empty()) {
        std::vector<AppUsage>& apps = snapshots_.back().apps;
        std::erase_if(apps, [keepCores](const AppUsage& a) { return !(a.cpuCores >= keepCores); });
        // Kept for minutes: a crowd's process lists, or room for every app of
        // the reading, would stay with it long after the processes are gone.
        for (AppUsage& a : apps) a = AppUsage{.id = std::move(a.id), .cpuCores = a.cpuCores};
        apps.shrink_to_fit();
    }
    append(std::move(snapshot));
}

template <typename Visit>
void SnapshotWindow::forEachRecent(double seconds, const std::set<Resource>& excluding, Visit visit) const
{
    if (snapshots_.empty()) return;
    const Date cutoff = snapshots_.back().timestamp - seconds;
    // Walk back to the first snapshot inside the look-back, then forward in order.
    auto first = snapshots_.end();
    while (first != snapshots_.begin() && std::prev(first)->timestamp > cutoff) --first;
    for (auto it = first; it != snapshots_.end(); ++it) {
        if (!intersects(it->unavailable, excluding)) visit(*it);
    }
}

std::vector<const Snapshot*> SnapshotWindow::recent(double seconds, const std::set<Resource>& excluding) const
{
    std::vector<const Snapshot*> list;
    forEachRecent(seconds, excluding, [&](const Snapshot& s) { list.push_back(&s); });
    return list;
}

double SnapshotWindow::covered(double seconds, const std::set<Resource>& excluding) const
{
    double total = 0;
    forEachRecent(seconds, excluding, [&](const Snapshot& s) { total += coveredSeconds(s); });
    return total;
}

double SnapshotWindow::average(double seconds, const std::set<Resource>& excluding,
                               const std::function<double(const Snapshot&)>& value) const
{
    const double total = covered(seconds, excluding);
    if (!(total > 0)) return 0;
    double sum = 0;
    forEachRecent(seconds, excluding, [&](const Snapshot& s) {
        if (const double weight = coveredSeconds(s); weight > 0) sum += value(s) * weight;
    });
    return sum / total;
}

}  // namespace lumetry
