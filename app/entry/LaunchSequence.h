#pragma once

// The launch steps after the tray icon exists, in order: the login item, the
// first-launch flag (only a first launch shows the main window; a later one
// does not even build it until asked), the update checker, the capture and
// the launch status file.

#include <functional>
#include <string>
#include <vector>

namespace lumetry {

class UserDefaults;

namespace LaunchSequence {

inline constexpr const char* hasLaunchedKey = "com.quillfen.Quillfen.hasLaunched";

// What the steps act on; the application hands in the real ones.
struct Steps {
    std::function<void()> ensureLoginItem;
    std::function<void()> showMainWindow;
    std::function<void()> startUpdater;
    std::function<void()> scheduleCapture;
    std::function<void()> runLaunchChecks;
    // A real display without a tray: closing the window would leave nothing on screen.
    bool keepWindowWithoutTray = false;
};

// Reads the first-launch flag and sets it; true on the first launch.
bool takeFirstLaunch(UserDefaults& defaults);

// A later launch leaves the main window closed unless the capture needs it,
// or no tray would be left to reach the application from.
bool closesWindow(bool firstLaunch, bool capture, bool keepWindowWithoutTray);

// Whether the main window shows as this launch starts, as far as it is known
// before the tray is asked for: a first launch, or a capture. Reads the flag
// without setting it.
bool opensWindow(const std::vector<std::string>& arguments, const UserDefaults& defaults);

// Runs the steps.
void run(const std::vector<std::string>& arguments, UserDefaults& defaults, const Steps& steps);

}  // namespace LaunchSequence

}  // namespace lumetry
