#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/PathComponents.h"

namespace lumetry {

// The user's main folders under their real names, as the desktop's
// user-dirs.dirs file names them ("~/Dokumente" on a German desktop).
namespace UserDirs {

// One assignment of the file: the key between "XDG_" and "_DIR"
// ("DOCUMENTS") and the folder as an absolute path.
struct Folder {
    std::string key;
    std::string path;

    bool operator==(const Folder&) const = default;
};

// The folders the text assigns, one per key (a later line wins, as when a
// shell reads the file), in the order of their first line. A value is
// "$HOME/..." or an absolute path, double-quoted, with backslash escapes;
// comments, other lines, relative paths and paths with ".." are passed over.
std::vector<Folder> parse(std::string_view text, std::string_view home);

// The usual English name of a key's main folder ("DOWNLOAD" -> "Downloads");
// none for a key that names no main folder.
std::optional<std::string> defaultName(std::string_view key);

// A main folder of this process's user, below the home folder.
struct MainFolder {
    PathComponents::List below;  // components under the home folder, never empty
    std::string defaultName;     // the English name it stands for
};

// Sets the main folders for the rest of the run from the folders read at
// start; those outside `home`, the home itself and unknown keys are left out.
void use(const std::vector<Folder>& folders, std::string_view home);
// The main folders in use; empty until `use` is called.
std::shared_ptr<const std::vector<MainFolder>> inUse();

}  // namespace UserDirs
}  // namespace lumetry
