#pragma once

#include <QObject>
#include <QTimer>

#include "app/live/TickClock.h"

namespace lumetry {

// The tick clock of the running application, on Qt timers of the main thread.
// Pending calls die with the clock.
class TimerClock : public TickClock {
public:
    // `msPerSecond` is the length of one second; tests of the real timers shrink it.
    explicit TimerClock(int msPerSecond = 1000);

    void repeat(double seconds, std::function<void()> tick) override;
    void stopRepeating() override;
    void once(double seconds, std::function<void()> tick) override;

private:
    int milliseconds(double seconds) const;

    int msPerSecond_;
    QTimer timer_;
    QObject pending_;  // context of the single calls
    std::function<void()> tick_;
};

}  // namespace lumetry
