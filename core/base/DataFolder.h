#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/DataFolderMove.h"

namespace lumetry {

// Names and paths of the application's data folder, and the rule for moving
// the folder of the former name. Pure: nothing here touches the file system.
namespace DataFolder {

inline constexpr std::string_view name = "Lumetry";
inline constexpr std::string_view formerName = "Quillfen";

// Where the per-user application data lives below the home folder. The mac
// layout is kept for parity with the other platform; this build uses linux.
struct Layout {
    std::string_view supportFolder;
};
inline constexpr Layout macLayout{"/Library/Application Support/"};
inline constexpr Layout linuxLayout{"/.local/share/"};

// Plain concatenation: a home ending in "/" gives a doubled slash.
std::string path(std::string_view home, Layout layout = linuxLayout);
std::string formerPath(std::string_view home, Layout layout = linuxLayout);
// The current folder first, then the former one: no clean-up may remove them.
std::vector<std::string> protectedPaths(std::string_view home, Layout layout = linuxLayout);

DataFolderMove move(bool currentExists, bool formerExists);

}  // namespace DataFolder

}  // namespace lumetry
