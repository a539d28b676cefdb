#pragma once

// The desktop application: the live model, the history recorder, the main
// window and the tray icon, then the launch sequence. One plain launch per
// user records history; a later one asks it to show its window and ends.
// "--capture" and "--status" launches run beside it without recording.

#include <string>
#include <vector>

namespace lumetry {

// Runs until the application quits; returns the process's exit status.
// `arguments` includes the program path.
int runApplication(const std::vector<std::string>& arguments);

// A launch that only renders or reports and never records history.
bool runsBeside(const std::vector<std::string>& arguments);

}  // namespace lumetry
