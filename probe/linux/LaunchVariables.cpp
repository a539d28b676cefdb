/*
 * Scans a NUL-separated environment block once for two variables and copies out only the values it
 * keeps, so the result does not depend on the caller's buffer.
 */
#include "probe/linux/LaunchVariables.h"

#include <tuple>

namespace lumetry {

LaunchVariables LaunchVariables::of(std::string_view environ)
{
    // The equals sign belongs to the prefix, so "FLATPAK_ID_X=1" does not match.
    constexpr std::string_view launched = "GIO_LAUNCHED_DESKTOP_FILE=";
    constexpr std::string_view flatpak = "FLATPAK_ID=";
    LaunchVariables found;
    bool seenFile = false, seenFlatpak = false;
    std::size_t pos = 0;
    while (pos < environ.size()) {
        std::size_t end = environ.find('\0', pos);
        if (end == std::string_view::npos) end = environ.size();
        const std::string_view variable = environ.substr(pos, end - pos);
        // Steps over the NUL; after a last entry without one, this passes the size and ends the
        // loop.
        pos = end + 1;
        // The first of each counts, as the process's own getenv() finds it,
        // an empty one included.
        for (const auto& [name, into, seen] : {std::tuple{launched, &found.desktopFile, &seenFile},
                                               std::tuple{flatpak, &found.flatpakId, &seenFlatpak}}) {
            if (!variable.starts_with(name) || *seen) continue;
            *seen = true;
            if (variable.size() > name.size()) *into = std::string(variable.substr(name.size()));
        }
    }
    return found;
}

}  // namespace lumetry
