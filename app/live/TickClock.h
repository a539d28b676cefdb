#pragma once

#include <functional>

namespace lumetry {

// What schedules the live services' timed work: a repeating cadence and
// single calls after a delay. The application runs on Qt timers (TimerClock);
// tests hand in one they fire by hand, so cadence and time-outs are checked
// by the order of events rather than by the wall clock. Main thread only.
// A clock may outlive its callers, so they guard their callbacks.
class TickClock {
public:
    virtual ~TickClock() = default;

    // Calls `tick` every `seconds` from now on, in place of any earlier cadence.
    virtual void repeat(double seconds, std::function<void()> tick) = 0;
    // Ends the cadence; single calls still due are kept.
    virtual void stopRepeating() = 0;
    // Calls `tick` once, `seconds` from now.
    virtual void once(double seconds, std::function<void()> tick) = 0;
};

}  // namespace lumetry
