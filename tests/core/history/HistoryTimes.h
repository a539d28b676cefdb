#pragma once

#include "core/base/Date.h"
#include "core/history/Calendar.h"

// Times and zones the history tests share: one definition each, so that the
// test files can also compile as one.
namespace lumetry::testing {

// 22:13:20 UTC, 20 s into a minute.
inline constexpr double t0 = 1'700'000'000;

// Friday 8 March 2024, 9:05 pm in New York; already Saturday in Kolkata.
inline constexpr Date fridayEvening{1'709'949'900};

inline const Calendar newYork = *Calendar::named("America/New_York");
inline const Calendar kolkata = *Calendar::named("Asia/Kolkata");

}  // namespace lumetry::testing
