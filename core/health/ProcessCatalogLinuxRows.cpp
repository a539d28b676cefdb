// The catalogue rows a Linux build groups with. On Linux nearly every program
// lives under /usr/, so only the folders of system services count as system,
// and names are executable names.
#include "core/health/ProcessCatalog.h"

namespace lumetry::ProcessCatalog {

// Supplies the tables that category uses by default. The display name is looked up in categories
// before anything else, so firefox stays a browser even when it sits under /usr/local/. A row in
// known makes a process system whatever its folder, provided no earlier check has claimed it:
// /usr/bin/dbus-daemon matches no system prefix and is system only through its row. A program that
// no table names is judged by its path, and /usr/bin/tool, matching no prefix, ends up as other.
const CatalogProfile& linuxProfile() {
    // Built on the first call and shared by all later ones; the language makes that first
    // construction safe across threads. The designated initializers must keep the order in which
    // CatalogProfile declares its fields, or the code does not compile. Grouping looks only at
    // whether a name is present in known, so rewording an explanation changes no category, while
    // adding a row can move a process from other to system. Names are looked up as given, with no
    // change of case, which is why Discord and discord each have a row.
    static const CatalogProfile profile{
        .known =
            {
                {"kthreadd", {"Linux kernel", "The core of the system. High CPU here usually means the kernel is busy with devices, memory or file systems."}},
                {"systemd", {"Service manager", "Starts and stops the system's services and your session's background tasks."}},
                {"systemd-journald", {"System log", "Collects log messages from apps and the system."}},
                {"systemd-logind", {"Login manager", "Keeps track of your login session, sleep and power buttons."}},
                {"systemd-udevd", {"Device manager", "Sets up devices as they are plugged in or woken up."}},
                {"systemd-oomd", {"Memory guard", "Stops runaway apps before memory runs out completely."}},
                {"Xorg", {"Screen drawing", "Draws everything on your displays. More windows, displays and animations make it busier."}},
                {"Xwayland", {"Screen drawing for older apps", "Draws windows of apps made for X11. Busy while such apps redraw a lot."}},
                {"gnome-shell", {"GNOME desktop", "Draws the desktop, windows and panels. More windows, displays and animations make it busier."}},
                {"kwin_wayland", {"KDE window manager", "Draws and arranges windows. More windows, displays and animations make it busier."}},
                {"kwin_x11", {"KDE window manager", "Draws and arranges windows. More windows, displays and animations make it busier."}},
                {"plasmashell", {"KDE desktop", "Draws the desktop, panels and widgets."}},
                {"xfwm4", {"Xfce window manager", "Draws and arranges windows."}},
                {"pipewire", {"Audio and video", "Plays and records sound and screen video for every app."}},
                {"pipewire-pulse", {"Audio", "Plays and records sound for apps made for PulseAudio."}},
                {"wireplumber", {"Audio routing", "Decides which speaker, microphone or camera each app uses."}},
                {"pulseaudio", {"Audio", "Plays and records sound for every app."}},
                {"dbus-daemon", {"App messages", "Passes messages between apps and the system."}},
                {"dbus-broker", {"App messages", "Passes messages between apps and the system."}},
                {"NetworkManager", {"Network", "Connects to Wi-Fi, wired networks and VPNs."}},
                {"bluetoothd", {"Bluetooth", "Runs Bluetooth devices such as headphones, keyboards and mice."}},
                {"tracker-miner-fs-3", {"File search indexer", "Reads files so search can find them. Busy after big file changes, then settles."}},
                {"baloo_file", {"File search indexer", "Reads files so search can find them. Busy after big file changes, then settles."}},
                {"packagekitd", {"Software updates", "Downloads and installs software updates."}},
                {"snapd", {"Snap packages", "Installs and refreshes Snap apps. Busy during a refresh."}},
                {"fwupd", {"Firmware updates", "Checks for and installs firmware updates."}},
                {"gdm", {"Login screen", "Shows the login screen and starts your session."}},
                {"gdm3", {"Login screen", "Shows the login screen and starts your session."}},
                {"sddm", {"Login screen", "Shows the login screen and starts your session."}},
                {"lightdm", {"Login screen", "Shows the login screen and starts your session."}},
            },
        .categories =
            {
                {"firefox", AppCategory::browsers}, {"firefox-esr", AppCategory::browsers},
                {"firefox-bin", AppCategory::browsers}, {"chrome", AppCategory::browsers},
                {"chromium", AppCategory::browsers}, {"brave", AppCategory::browsers},
                {"msedge", AppCategory::browsers}, {"opera", AppCategory::browsers},
                {"vivaldi-bin", AppCategory::browsers}, {"epiphany", AppCategory::browsers},
                {"zen", AppCategory::browsers},

                {"code", AppCategory::developer}, {"codium", AppCategory::developer},
                {"cursor", AppCategory::developer}, {"zed", AppCategory::developer},
                {"zeditor", AppCategory::developer}, {"gnome-terminal-server", AppCategory::developer},
                {"ptyxis", AppCategory::developer}, {"konsole", AppCategory::developer},
                {"xfce4-terminal", AppCategory::developer}, {"xterm", AppCategory::developer},
                {"alacritty", AppCategory::developer}, {"kitty", AppCategory::developer},
                {"wezterm-gui", AppCategory::developer}, {"ghostty", AppCategory::developer},
                {"dockerd", AppCategory::developer}, {"containerd", AppCategory::developer},
                {"podman", AppCategory::developer}, {"idea", AppCategory::developer},
                {"studio", AppCategory::developer}, {"postman", AppCategory::developer},

                {"ollama", AppCategory::ai}, {"lm-studio", AppCategory::ai}, {"claude", AppCategory::ai},
                {"chatgpt", AppCategory::ai},

                {"slack", AppCategory::communication}, {"zoom", AppCategory::communication},
                {"teams-for-linux", AppCategory::communication}, {"Discord", AppCategory::communication},
                {"discord", AppCategory::communication}, {"thunderbird", AppCategory::communication},
                {"evolution", AppCategory::communication}, {"telegram-desktop", AppCategory::communication},
                {"signal-desktop", AppCategory::communication}, {"element-desktop", AppCategory::communication},

                {"spotify", AppCategory::media}, {"vlc", AppCategory::media}, {"mpv", AppCategory::media},
                {"obs", AppCategory::media}, {"totem", AppCategory::media}, {"rhythmbox", AppCategory::media},
                {"celluloid", AppCategory::media}, {"shotwell", AppCategory::media},
                {"elisa", AppCategory::media},
            },
        .categoryOverrides = {},
        .interpreters = {"node", "python", "python3", "ruby", "java", "deno", "bun", "php", "perl", "go", "cargo",
                         "swift"},
        .developerPrefixes = {"/usr/local/", "/home/linuxbrew/"},
        .systemPrefixes = {"/usr/libexec/", "/usr/lib/systemd/", "/lib/systemd/", "/usr/sbin/", "/sbin/",
                           "/usr/lib/xorg/"},
    };
    // The reference stays valid after the call because the object is static, so callers can hold
    // on to it without copying the tables. The prefixes end in a slash so that they match whole
    // folder names: /usr/sbin/ takes /usr/sbin/cron but not /usr/sbin-old/cron. With
    // categoryOverrides empty, that step never hits here, and a process that is no interpreter
    // goes straight on to known. The interpreters come before both known and the prefixes, so perl
    // is developer from /usr/bin/ and from /usr/sbin/ alike.
    return profile;
}

}  // namespace lumetry::ProcessCatalog
