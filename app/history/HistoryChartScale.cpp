/*
 * Works out what the history chart needs before it paints: the runs its line is drawn in, the top
 * of its y scale and the wording of its labels. The top from yMax is meant to be handed on to
 * labels, so that text and marks follow one scale. Nothing here keeps state, and installedMemory
 * alone asks the system.
 */
#include "app/history/HistoryChartScale.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/base/Format.h"
#include "core/base/Saturating.h"

namespace lumetry::HistoryChartScale {

std::vector<std::vector<ChartBucket>> segments(const std::vector<ChartBucket>& series)
{
    std::vector<std::vector<ChartBucket>> result;
    std::vector<ChartBucket> run;
    for (const ChartBucket& b : series) {
        if (b.avg) {
            run.push_back(b);
        } else if (!run.empty()) {
            result.push_back(std::move(run));
            // A moved-from vector has unspecified contents, so it is emptied before it collects
            // the next run.
            run.clear();
        }
    }
    // The last run has no bucket after it to close it. Empty runs are never added, so callers may
    // take a run's first element.
    if (!run.empty()) result.push_back(std::move(run));
    return result;
}

double yMax(Resource resource, const std::vector<ChartBucket>& series, std::uint64_t physicalMemory)
{
    switch (resource) {
        case Resource::memory: return static_cast<double>(physicalMemory);
        case Resource::cpu: return 1.0;
        case Resource::heat: return 3.0;
        case Resource::diskSpace:
        case Resource::diskActivity: break;
    }
    // Stays empty when no bucket has a usable high, which differs from a highest value of 0: the
    // first gives 1.15, the second 1. A highest of 200 gives 230.
    std::optional<double> highest;
    for (const ChartBucket& b : series) {
        // A damaged stored high must not make the scale useless.
        if (b.high && std::isfinite(*b.high)) highest = highest ? std::max(*highest, *b.high) : *b.high;
    }
    if (!highest) return 1.15;
    return std::max(1.15 * *highest, 1.0);
}

std::string label(Resource resource, double value)
{
    switch (resource) {
        case Resource::memory: return value == 0 ? "0" : Format::ram(saturatingCast<std::uint64_t>(value));
        case Resource::cpu: return Format::percent(value);
        case Resource::diskSpace: return value == 0 ? "0" : Format::disk(saturatingCast<std::uint64_t>(value));
        case Resource::diskActivity: return value == 0 ? "0" : Format::rate(value);
        case Resource::heat: {
            // The axis steps fall between levels, so 2.25 reads as "Hot" and 0.75 as "Warm".
            const double level = std::round(value);
            if (level == 0) return "Normal";
            if (level == 1) return "Warm";
            if (level == 2) return "Hot";
            if (level == 3) return "Very hot";
            return "";
        }
    }
    return "";
}

std::vector<std::string> labels(Resource resource, double top)
{
    std::vector<std::string> result;
    // A top of 200 gives 200, 150, 100, 50 and 0.
    for (int i = 0; i < 5; ++i) result.push_back(label(resource, top * (4 - i) / 4));
    return result;
}

std::uint64_t installedMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 on failure; the test comes before the unsigned casts, which would turn
    // that into a huge size. 0 stands for unknown.
    if (pages <= 0 || size <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

}  // namespace lumetry::HistoryChartScale
