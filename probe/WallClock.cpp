/*
 * Turns the system clock's time since its epoch into fractional seconds.
 */
#include "probe/WallClock.h"

#include <chrono>

namespace lumetry::WallClock {

Date now() { return Date{std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count()}; }

}  // namespace lumetry::WallClock
