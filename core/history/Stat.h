#pragma once

namespace lumetry {

// Mean, low and high of one metric over a stretch of time.
struct Stat {
    double avg = 0;  // weighted by time
    double low = 0;
    double high = 0;

    bool operator==(const Stat&) const = default;
};

}  // namespace lumetry
