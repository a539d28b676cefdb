/*
 * Finds, reads and parses the user's folder list, then hands the result to UserDirs.
 */
#include "probe/UserDirsFile.h"

#include "probe/AppDataFolder.h"

namespace lumetry::UserDirsFile {

std::string path(std::optional<std::string_view> configHome, const std::string& home)
{
    return AppDataFolder::configHome(configHome, home) + "/user-dirs.dirs";
}

std::vector<UserDirs::Folder> read(const std::string& file, const std::string& home, const FileSource& files)
{
    std::string text;
    // A failed read looks the same as a file naming no folders.
    if (!files.read(file, text)) return {};
    return UserDirs::parse(text, home);
}

void useForThisUser(const std::string& home)
{
    // Without a home nothing is set, so UserDirs stays as it was.
    if (home.empty()) return;
    UserDirs::use(read(path(AppDataFolder::configHomeFor(home), home), home), home);
}

}  // namespace lumetry::UserDirsFile
