/*
 * Runs the launch steps in a fixed order and decides whether the main window shows. A stored flag
 * tells a first launch from later ones: opensWindow only reads it, while run takes it, so
 * opensWindow has to be asked before run to see a first launch.
 */
#include "app/entry/LaunchSequence.h"

#include <algorithm>

#include "app/live/UserDefaults.h"

namespace lumetry::LaunchSequence {

bool takeFirstLaunch(UserDefaults& defaults)
{
    if (defaults.boolValue(hasLaunchedKey, false)) return false;
    defaults.setValue(hasLaunchedKey, true);
    defaults.sync();
    return true;
}

bool closesWindow(bool firstLaunch, bool capture, bool keepWindowWithoutTray)
{
    return !firstLaunch && !capture && !keepWindowWithoutTray;
}

namespace {

bool captures(const std::vector<std::string>& arguments)
{
    return std::find(arguments.begin(), arguments.end(), "--capture") != arguments.end();
}

}  // namespace

bool opensWindow(const std::vector<std::string>& arguments, const UserDefaults& defaults)
{
    // The tray isn't known yet and counts as present, so run may still show a window where this
    // said no.
    return !closesWindow(!defaults.boolValue(hasLaunchedKey, false), captures(arguments), false);
}

void run(const std::vector<std::string>& arguments, UserDefaults& defaults, const Steps& steps)
{
    const bool capture = captures(arguments);
    // Notifications need no delegate here: the notification server shows them while we are in front.
    if (steps.ensureLoginItem) steps.ensureLoginItem();
    // Taken whatever else was asked: a first launch with "--capture" uses up the flag too.
    const bool first = takeFirstLaunch(defaults);
    if (!closesWindow(first, capture, steps.keepWindowWithoutTray) && steps.showMainWindow) steps.showMainWindow();
    if (steps.startUpdater) steps.startUpdater();
    if (steps.scheduleCapture) steps.scheduleCapture();
    if (steps.runLaunchChecks) steps.runLaunchChecks();
}

}  // namespace lumetry::LaunchSequence
