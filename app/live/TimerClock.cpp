/*
 * Turns seconds into Qt timer intervals. One timer repeats the stored tick, while single calls
 * hang on a separate object, so stopping the cadence leaves them due.
 */
#include "app/live/TimerClock.h"

#include <cmath>
#include <limits>
#include <utility>

namespace lumetry {

TimerClock::TimerClock(int msPerSecond) : msPerSecond_(msPerSecond > 0 ? msPerSecond : 1000)
{
    timer_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        // The tick may set a new cadence, which replaces tick_ while it runs.
        const std::function<void()> tick = tick_;
        if (tick) tick();
    });
}

int TimerClock::milliseconds(double seconds) const
{
    const double ms = std::round(seconds * msPerSecond_);
    // Written as a negation so that NaN gives 0 too; casting it to int would be undefined.
    if (!(ms > 0)) return 0;
    return ms >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(ms);
}

void TimerClock::repeat(double seconds, std::function<void()> tick)
{
    tick_ = std::move(tick);
    // Starting a running timer restarts it with the new interval.
    timer_.start(milliseconds(seconds));
}

void TimerClock::stopRepeating()
{
    timer_.stop();
    tick_ = nullptr;
}

void TimerClock::once(double seconds, std::function<void()> tick)
{
    QTimer::singleShot(milliseconds(seconds), &pending_, std::move(tick));
}

}  // namespace lumetry
