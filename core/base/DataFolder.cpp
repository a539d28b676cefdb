/*
 * Joins home, support folder and leaf into the current and former data folder paths, and decides
 * from two existence flags what happens to the former folder.
 */
#include "core/base/DataFolder.h"

namespace lumetry::DataFolder {

namespace {
std::string join(std::string_view home, Layout layout, std::string_view leaf)
{
    std::string out;
    out.reserve(home.size() + layout.supportFolder.size() + leaf.size());
    out.append(home).append(layout.supportFolder).append(leaf);
    return out;
}
}  // namespace

std::string path(std::string_view home, Layout layout) { return join(home, layout, name); }

std::string formerPath(std::string_view home, Layout layout) { return join(home, layout, formerName); }

std::vector<std::string> protectedPaths(std::string_view home, Layout layout)
{
    return {path(home, layout), formerPath(home, layout)};
}

DataFolderMove move(bool currentExists, bool formerExists)
{
    // Tested first, so having neither folder also gives nothingToMove; keepBoth needs both, and
    // move needs the former one alone.
    if (!formerExists) return DataFolderMove::nothingToMove;
    return currentExists ? DataFolderMove::keepBoth : DataFolderMove::move;
}

}  // namespace lumetry::DataFolder
