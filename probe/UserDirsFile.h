#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/UserDirs.h"
#include "probe/FileSource.h"

namespace lumetry::UserDirsFile {

// $XDG_CONFIG_HOME/user-dirs.dirs when that is an absolute path, else
// HOME/.config/user-dirs.dirs.
std::string path(std::optional<std::string_view> configHome, const std::string& home);

// The folders the file names; none when it is missing, unreadable or no
// regular file.
std::vector<UserDirs::Folder> read(const std::string& file, const std::string& home,
                                   const FileSource& files = FileSource());

// Reads this user's file and makes its folders the main folders of the run.
void useForThisUser(const std::string& home);

}  // namespace lumetry::UserDirsFile
