#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "app/live/TickClock.h"

namespace lumetry::test {

// A tick clock that only moves when the test says so: it keeps the cadence
// and the single calls it was given and runs them on request.
class ManualClock : public TickClock {
public:
    struct Once {
        double seconds;
        std::function<void()> tick;
    };

    void repeat(double seconds, std::function<void()> tick) override
    {
        period = seconds;
        tick_ = std::move(tick);
        ++arms;
    }
    void stopRepeating() override
    {
        period = 0;
        tick_ = nullptr;
    }
    void once(double seconds, std::function<void()> tick) override { pending.push_back({seconds, std::move(tick)}); }

    // One beat of the cadence; false when there is none.
    bool beat()
    {
        // The tick may set a new cadence, which replaces tick_ while it runs.
        const std::function<void()> tick = tick_;
        if (!tick) return false;
        tick();
        return true;
    }

    // Runs the single call due first (the shortest delay; the earlier of equal
    // ones); false when none is pending.
    bool runFirstPending()
    {
        if (pending.empty()) return false;
        std::size_t first = 0;
        for (std::size_t i = 1; i < pending.size(); ++i)
            if (pending[i].seconds < pending[first].seconds) first = i;
        Once due = std::move(pending[first]);
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(first));
        due.tick();
        return true;
    }

    double period = 0;  // seconds of the cadence; 0 when none runs
    int arms = 0;       // how often a cadence was set
    std::vector<Once> pending;

private:
    std::function<void()> tick_;
};

}  // namespace lumetry::test
