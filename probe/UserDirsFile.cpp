#include "probe/UserDirsFile.h"

#include <cstdlib>

namespace lumetry::UserDirsFile {

std::string path(std::optional<std::string_view> configHome, const std::string& home)
{
    if (configHome && configHome->starts_with('/')) return std::string(*configHome) + "/user-dirs.dirs";
    return home + "/.config/user-dirs.dirs";
}

std::vector<UserDirs::Folder> read(const std::string& file, const std::string& home, const FileSource& files)
{
    std::string text;
    if (!files.read(file, text)) return {};
    return UserDirs::parse(text, home);
}

void useForThisUser(const std::string& home)
{
    if (home.empty()) return;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::optional<std::string_view> given =
        configHome ? std::optional<std::string_view>(configHome) : std::nullopt;
    UserDirs::use(read(path(given, home), home), home);
}

}  // namespace lumetry::UserDirsFile
