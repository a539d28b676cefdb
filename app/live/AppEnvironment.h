#pragma once

#include <QString>

namespace lumetry {

// Where this process runs and which folders it works with. Services take it
// as a value so tests can point them at scratch folders.
struct AppEnvironment {
    QString executablePath;
    QString configHome;  // $XDG_CONFIG_HOME or ~/.config
    // The installed application: only it sends notifications, checks for
    // updates and registers itself to open at login.
    bool installed = false;

    // This process, read from the environment and the running executable.
    static AppEnvironment current();

    // The desktop entry's file name, also the id the notification server gets.
    static constexpr const char* desktopFileName = "lumetry.desktop";

    // True when the executable lies in PREFIX/bin and PREFIX/share/applications
    // holds our desktop entry; a binary in a build tree never does.
    static bool isInstalledExecutable(const QString& executablePath);
};

}  // namespace lumetry
