/*
 * Pairs a path's one spelling and its home with an item's identity, either read from the disk now
 * or handed in from an earlier measurement.
 */
#include "probe/disk/SeenItems.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "probe/disk/InodeBirths.h"
#include "probe/disk/PathSpelling.h"

namespace lumetry::SeenItems {

std::optional<SeenItem> look(std::string_view path, std::string home)
{
    std::optional<std::string> spelled = PathSpelling::of(path);
    struct stat status;
    // lstat doesn't follow a link in the last place, so a link is identified as itself, not as its
    // target.
    if (!spelled || home.empty() || ::lstat(spelled->c_str(), &status) != 0) return std::nullopt;
    const ItemIdentity now{.device = static_cast<std::uint64_t>(status.st_dev),
                           .inode = static_cast<std::uint64_t>(status.st_ino),
                           .birth = InodeBirths::at(AT_FDCWD, spelled->c_str())};
    return SeenItem{.item = now, .spelled = std::move(*spelled), .home = std::move(home)};
}

std::optional<SeenItem> asMeasured(std::string_view path, std::string home, const ItemIdentity& measured)
{
    // The disk isn't asked for the identity here, so `measured` may differ from what the path
    // names now.
    std::optional<std::string> spelled = PathSpelling::of(path);
    if (!spelled || home.empty()) return std::nullopt;
    return SeenItem{.item = measured, .spelled = std::move(*spelled), .home = std::move(home)};
}

}  // namespace lumetry::SeenItems
