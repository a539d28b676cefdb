#pragma once

#include <string>
#include <vector>

namespace lumetry {

// Where desktop entries and the programs they name are looked for; tests
// point these at fixture trees.
struct DesktopRoots {
    // Most important first: the user's data home, then the system's data folders.
    std::vector<std::string> dataDirs;
    // Where a bare program name of an Exec line is found ($PATH).
    std::vector<std::string> programDirs;
    // The language names are shown in ("de_DE.UTF-8"); empty for the default.
    std::string locale;

    // $XDG_DATA_HOME (or ~/.local/share) and $XDG_DATA_DIRS, $PATH, and the
    // first of $LC_ALL, $LC_MESSAGES and $LANG.
    static DesktopRoots current();
};

}  // namespace lumetry
