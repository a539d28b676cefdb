/*
 * Decides whether an app may be quit, answering with the reason against it or with nothing. The
 * checks run in a fixed order and the first that applies gives the text. Names are compared
 * exactly, case included, with the set passed in.
 */
#include "core/health/QuitPolicy.h"

#include <algorithm>

namespace lumetry::QuitPolicy {

const std::unordered_set<std::string>& macEssentials()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::unordered_set<std::string> names{"Finder",      "Dock",           "WindowServer",
                                                       "loginwindow", "SystemUIServer", "ControlCenter",
                                                       "kernel_task", "launchd",        "Lumetry"};
    return names;
}

// What keeps the session alive and the screen drawn on a Linux desktop, and
// this application under its executable name.
const std::unordered_set<std::string>& linuxEssentials()
{
    static const std::unordered_set<std::string> names{
        "systemd",        "init",     "kthreadd",    "Xorg",      "Xwayland", "gnome-shell",   "gnome-session-binary",
        "kwin_wayland",   "kwin_x11", "plasmashell", "ksmserver", "xfwm4",    "xfce4-session", "dbus-daemon",
        "dbus-broker",    "pipewire", "wireplumber", "gdm",       "gdm3",     "sddm",          "lightdm",
        "systemd-logind", "lumetry",  "Lumetry"};
    return names;
}

const std::unordered_set<std::string>& essentials() { return linuxEssentials(); }

std::optional<std::string> refusal(const AppUsage& app, std::int32_t ownPID,
                                   const std::unordered_set<std::string>& essentialNames)
{
    if (app.pids.empty()) return "Lumetry can't tell which processes belong to " + app.name + ".";
    // Comes before the name check because "Lumetry" is also an essential name, and the text about
    // the system would answer instead.
    if (std::find(app.pids.begin(), app.pids.end(), ownPID) != app.pids.end())
        return "This is Lumetry. Use Quit Lumetry in its tray panel.";
    // Either field is enough: an app whose name is not listed is still refused when its detail is
    // "gnome-shell".
    if (app.category == AppCategory::system || essentialNames.contains(app.name) || essentialNames.contains(app.detail))
        return app.name + " is part of the system. Quitting it can log you out or it starts again straight away.";
    return std::nullopt;
}

}  // namespace lumetry::QuitPolicy
