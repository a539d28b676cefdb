#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumetry {

// What a process's environment (/proc/PID/environ) says about where it was
// launched from.
struct LaunchVariables {
    std::optional<std::string> desktopFile;  // GIO_LAUNCHED_DESKTOP_FILE
    std::optional<std::string> flatpakId;    // FLATPAK_ID

    // The first value of each, as getenv() takes it; an empty one counts as absent.
    static LaunchVariables of(std::string_view environ);
};

}  // namespace lumetry
