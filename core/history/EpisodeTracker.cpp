/*
 * Turns each resource's unbroken stretch of red snapshots into the rows of a slow period. ingest
 * first closes all runs when the time step is unusable, then ends, starts or extends each
 * resource's entry in runs_. A run stays silent until it is long enough, then gives one open row,
 * and a closed one when it stops. Both come from row and carry the same resource and start, so
 * they describe the same period.
 */
#include "core/history/EpisodeTracker.h"

#include "core/base/Format.h"
#include "core/base/Saturating.h"

namespace lumetry {

namespace {

// Less free space is worse; for every other reading more is worse.
bool isWorse(Resource r, double candidate, double held)
{
    return r == Resource::diskSpace ? candidate < held : candidate > held;
}

}  // namespace

// Units differ by resource (bytes per second, a fraction, bytes, a level), so readings are
// comparable only within one resource.
double EpisodeTracker::reading(Resource r, const Snapshot& s)
{
    switch (r) {
        case Resource::memory: return s.memory.swapTrafficBytesPerSecond();
        case Resource::cpu: return s.cpu.busyFraction;
        case Resource::diskSpace: return static_cast<double>(s.disk.freeBytes);
        case Resource::diskActivity: return s.disk.trafficBytesPerSecond();
        case Resource::heat: return static_cast<double>(rawValue(s.thermal));
    }
    return 0;
}

std::string EpisodeTracker::peakText(Resource r, double peak)
{
    switch (r) {
        case Resource::memory:
        case Resource::diskActivity: return Format::rate(peak);
        case Resource::cpu: return Format::percent(peak);
        case Resource::diskSpace: return Format::disk(saturatingCast<std::uint64_t>(peak));
        case Resource::heat:
            // Whole numbers this small are exact in a double, so == is dependable here.
            if (peak == 1) return "Warm";
            if (peak == 2) return "Hot";
            if (peak == 3) return "Very hot";
            return "Normal";
    }
    return "";
}

std::vector<EpisodeRow> EpisodeTracker::ingest(const Snapshot& snapshot, const DisplayedHealth& displayed,
                                               const Leads& leads)
{
    std::vector<EpisodeRow> out;
    const Date t = snapshot.timestamp;
    // A long pause, or a clock set back, ends every run: time across it is unknown.
    if (lastTimestamp_) {
        const double step = t - *lastTimestamp_;
        // A step of 30 s, or of 0, continues the runs; 31 s closes them. The current snapshot may
        // then start a new run in the same call.
        if (step > maxGap || step < 0) out = closeAll();
    }
    lastTimestamp_ = t;

    for (Resource r : allCases<Resource>) {
        const bool red = shownRed(displayed, r, snapshot.unavailable);
        if (!red) {
            // A missing reading ends the run just as a healthy one does. The end written is
            // run.last, the last red snapshot, not the current time.
            if (const auto run = runs_.find(r); run != runs_.end()) {
                if (run->second.opened) out.push_back(row(r, run->second, true));
                runs_.erase(run);
            }
            continue;
        }

        const double now = reading(r, snapshot);
        auto [it, isNew] = runs_.try_emplace(r);
        Run& run = it->second;
        if (isNew) {
            // The snapshot covers the interval before its timestamp, so that time belongs to the
            // run.
            run.start = t - snapshot.interval;
            run.peak = now;
        } else if (isWorse(r, now, run.peak)) {
            run.peak = now;
        }
        run.last = t;

        if (const auto lead = leads.find(r); lead != leads.end()) {
            const Lead& l = lead->second;
            const double dt = snapshot.interval >= 0 ? snapshot.interval : 0;
            run.redSeconds[l.appID] += dt;
            run.leads.insert_or_assign(l.appID, l);
            const auto held = run.leadValues.find(l.appID);
            if (held == run.leadValues.end() || isWorse(r, now, held->second.reading)) {
                // Replaced only on a worse reading, so the value text stays with the app's worst
                // moment, while run.leads above takes the newest name each time.
                run.leadValues.insert_or_assign(l.appID, LeadValue{now, l.value});
            }
        }

        // With 5 s snapshots and the first red one at 100, the run starts at 95 and opens at 155.
        // The flag keeps the open row from being sent again; later peaks arrive with the closing
        // row.
        if (!run.opened && run.last - run.start >= minimumRun) {
            run.opened = true;
            out.push_back(row(r, run, false));
        }
    }
    return out;
}

std::vector<EpisodeRow> EpisodeTracker::closeAll()
{
    std::vector<EpisodeRow> out;
    for (const auto& [r, run] : runs_) {  // map order is resource order
        if (run.opened) out.push_back(row(r, run, true));
    }
    // Unopened runs go too, so a resource that is still red must gather the full minimum again.
    runs_.clear();
    return out;
}

EpisodeRow EpisodeTracker::row(Resource r, const Run& run, bool closed)
{
    EpisodeRow episode{.resource = r,
                       .start = run.start,
                       .end = closed ? std::optional<Date>(run.last) : std::nullopt,
                       .peak = run.peak,
                       .peakText = peakText(r, run.peak),
                       .topApp = std::nullopt,
                       .topValue = std::nullopt};

    const auto leadName = [&run](const std::string& id) -> const std::string& {
        // Static, because the lambda returns a reference that must outlive the call.
        static const std::string none;
        const auto l = run.leads.find(id);
        return l == run.leads.end() ? none : l->second.name;
    };
    const std::pair<const std::string, double>* top = nullptr;
    for (const auto& entry : run.redSeconds) {  // ascending id, so the smaller id wins ties
        // Most red seconds wins. At 40 s each, "Alpha" beats "Beta" by name; the id decides only
        // when the names match as well.
        if (!top || entry.second > top->second ||
            (entry.second == top->second && leadName(entry.first) < leadName(top->first))) {
            top = &entry;
        }
    }
    // No lead was ever reported during the run, so the row goes out without an app.
    if (!top) return episode;
    if (const auto lead = run.leads.find(top->first); lead != run.leads.end()) {
        episode.topApp = lead->second.name;
        if (const auto v = run.leadValues.find(top->first); v != run.leadValues.end()) {
            episode.topValue = v->second.value;
        }
    }
    return episode;
}

}  // namespace lumetry
