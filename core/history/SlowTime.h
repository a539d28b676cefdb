#pragma once

namespace lumetry {

// One resource's slow seconds over a period.
struct SlowTime {
    double strain = 0;   // getting busy
    double problem = 0;  // slowing the computer

    double total() const { return strain + problem; }

    bool operator==(const SlowTime&) const = default;
};

}  // namespace lumetry
