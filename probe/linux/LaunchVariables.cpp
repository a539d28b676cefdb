#include "probe/linux/LaunchVariables.h"

namespace lumetry {

LaunchVariables LaunchVariables::of(std::string_view environ)
{
    constexpr std::string_view launched = "GIO_LAUNCHED_DESKTOP_FILE=";
    constexpr std::string_view flatpak = "FLATPAK_ID=";
    LaunchVariables found;
    std::size_t pos = 0;
    while (pos < environ.size()) {
        std::size_t end = environ.find('\0', pos);
        if (end == std::string_view::npos) end = environ.size();
        const std::string_view variable = environ.substr(pos, end - pos);
        pos = end + 1;
        // The first value of each that names something counts.
        for (const auto& [name, into] :
             {std::pair{launched, &found.desktopFile}, std::pair{flatpak, &found.flatpakId}}) {
            if (variable.starts_with(name) && !*into && variable.size() > name.size())
                *into = std::string(variable.substr(name.size()));
        }
    }
    return found;
}

}  // namespace lumetry
