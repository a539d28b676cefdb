#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/health/Resource.h"
#include "core/history/ChartBucket.h"

namespace lumetry {

// The history chart's scale and cuts, kept apart from painting so they can be
// checked without a window.
namespace HistoryChartScale {

// Runs of consecutive buckets that all have an average; a bucket without one
// ends a run, so the line and band leave a gap there.
std::vector<std::vector<ChartBucket>> segments(const std::vector<ChartBucket>& series);
// Top of the y scale: installed memory for memory, all cores for CPU, the
// level "Very hot" for heat, and 1.15 times the highest high (at least 1) for
// the disk charts.
double yMax(Resource resource, const std::vector<ChartBucket>& series, std::uint64_t physicalMemory);
// The y label of `value`: "16 GB", "75%", "150 GB", "2 MB/s", "Warm", or "0".
std::string label(Resource resource, double value);
// The five labels from the top of the scale down to zero.
std::vector<std::string> labels(Resource resource, double yMax);
// The machine's installed memory in bytes.
std::uint64_t installedMemory();

}  // namespace HistoryChartScale

}  // namespace lumetry
