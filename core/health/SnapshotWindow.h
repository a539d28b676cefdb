#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "core/health/Resource.h"
#include "core/health/Snapshot.h"

namespace lumetry {

// The snapshots of the last `span` seconds, oldest first.
class SnapshotWindow {
public:
    explicit SnapshotWindow(double span);
    SnapshotWindow(const std::vector<Snapshot>& snapshots, double span);

    double span() const { return span_; }
    const std::deque<Snapshot>& snapshots() const { return snapshots_; }

    // Adds a snapshot and drops those more than `span` seconds older. A snapshot
    // earlier than the newest one means the clock was set back: everything
    // kept lies in the new clock's future and is dropped, so no time is
    // counted twice or backwards.
    void append(Snapshot snapshot);
    // The live loop's append: the newest snapshot first keeps only its apps
    // using at least `keepCores`, each with its id and CPU share alone (all
    // the rules read of older snapshots), then `snapshot` is appended with
    // its full app list.
    void appendKeepingOlderLean(Snapshot snapshot, double keepCores);

    const Snapshot* latest() const { return snapshots_.empty() ? nullptr : &snapshots_.back(); }

    // Snapshots later than `seconds` before the newest whose unavailable set
    // intersects none of `excluding`, oldest first. They point into the window and
    // stay valid until it next changes.
    std::vector<const Snapshot*> recent(double seconds, const std::set<Resource>& excluding) const;
    // Sum of their intervals.
    double covered(double seconds, const std::set<Resource>& excluding) const;
    // Interval-weighted mean of `value` over them; 0 when they cover no time.
    double average(double seconds, const std::set<Resource>& excluding,
                   const std::function<double(const Snapshot&)>& value) const;

private:
    template <typename Visit>
    void forEachRecent(double seconds, const std::set<Resource>& excluding, Visit visit) const;

    double span_;
    std::deque<Snapshot> snapshots_;
};

}  // namespace lumetry
