#pragma once

#include "core/base/Date.h"

namespace lumetry::Retention {

// Short samples stay a day, minute rows and their apps `defaultDays` days;
// day rows, slow periods, alerts and the clean log are never pruned.
inline constexpr double sampleSeconds = 86'400;
inline constexpr int defaultDays = 30;
inline constexpr double pruneEvery = 3'600;

struct Cutoffs {
    Date samples;
    Date minutes;

    bool operator==(const Cutoffs&) const = default;
};

constexpr Cutoffs cutoffs(Date now, int days)
{
    return Cutoffs{.samples = now - sampleSeconds, .minutes = now - days * 86'400.0};
}

}  // namespace lumetry::Retention
