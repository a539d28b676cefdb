#pragma once

#include <vector>

#include "core/history/MinuteAppRow.h"
#include "core/history/MinuteRow.h"
#include "core/history/SampleRow.h"

namespace lumetry {

// Rows closed by one step of the minute rollup, each list in closing order.
struct MinuteRollupOutput {
    std::vector<SampleRow> samples;
    std::vector<MinuteRow> minutes;
    std::vector<MinuteAppRow> apps;

    bool operator==(const MinuteRollupOutput&) const = default;
};

}  // namespace lumetry
