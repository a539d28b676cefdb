/*
 * Turns environment variables into search folders and a locale, with fixed defaults for the two
 * folder lists. The data folders keep their order, the user's own first, and nothing here checks
 * that a folder exists.
 */
#include "probe/linux/DesktopRoots.h"

#include <cstdlib>
#include <string_view>

#include "probe/AppDataFolder.h"

namespace lumetry {
namespace {

// The absolute folders of a colon-separated list; the fallback when it names none.
std::vector<std::string> folders(const char* variable, std::string_view fallback)
{
    const char* value = std::getenv(variable);
    std::vector<std::string> out;
    const auto split = [&out](std::string_view list) {
        std::size_t pos = 0;
        // With `<=`, an empty list or a trailing colon gives one last empty piece, which the '/'
        // test drops: "/a::b:/c" yields "/a" and "/c".
        while (pos <= list.size()) {
            std::size_t end = list.find(':', pos);
            if (end == std::string_view::npos) end = list.size();
            const std::string_view dir = list.substr(pos, end - pos);
            // A relative folder would depend on where the program was started.
            if (dir.starts_with('/')) out.emplace_back(dir);
            pos = end + 1;
        }
    };
    if (value) split(value);
    if (out.empty()) split(fallback);
    return out;
}

}  // namespace

DesktopRoots DesktopRoots::current()
{
    DesktopRoots roots;
    if (std::string home = AppDataFolder::applicationSupport(); !home.empty()) roots.dataDirs.push_back(home);
    for (std::string& dir : folders("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        roots.dataDirs.push_back(std::move(dir));
    roots.programDirs = folders("PATH", "/usr/local/bin:/usr/bin:/bin");
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty is passed over, so an empty LC_ALL still lets LANG
        // decide.
        if (value && *value) {
            roots.locale = value;
            break;
        }
    }
    return roots;
}

}  // namespace lumetry
