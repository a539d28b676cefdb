#pragma once

#include <string>
#include <vector>

namespace lumetry {

// Column lists and CREATE statements of the history database, built once and shared.
namespace Schema {

const std::vector<std::string>& metricColumns();        // 13: HistoryMetric raw values
const std::vector<std::string>& sampleHealthColumns();  // 5: "h_" + resource
const std::vector<std::string>& minuteStatColumns();    // 39: metric + _avg, _low, _high
const std::vector<std::string>& minuteWorstColumns();   // 5: "w_" + resource
const std::vector<std::string>& sampleColumns();        // 20: time, span, metrics, health
const std::vector<std::string>& minuteColumns();        // 46: minute, covered, stats, worst
const std::vector<std::string>& createStatements();     // 9, in order

}  // namespace Schema

}  // namespace lumetry
