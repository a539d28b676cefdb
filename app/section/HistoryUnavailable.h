#pragma once

// What Lumetry says once history has stopped for the run: the History
// screen's failure state and the tray panel's note use these same words.

namespace lumetry::HistoryUnavailable {

inline constexpr const char* icon = "exclamationmark.triangle";
inline constexpr const char* title = "History isn't available";
inline constexpr const char* message =
    "Lumetry can't open its history file, so nothing is being kept. Monitor and the tray still work.";

}  // namespace lumetry::HistoryUnavailable
