#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "probe/disk/FileKey.h"

namespace lumetry {

// Folders known by what they are (device and inode) as well as by the one
// spelling the removal rules know them by. A bind mount, or a second mount of
// one disk, names a folder again with no link to resolve; a path through such
// a name is brought back to the spelling its folder was first learnt by, so
// every name of one folder gets the same answer.
class KnownFolders {
public:
    // Learns `spelled` (a PathSpelling) and every folder above it. A folder
    // already known keeps its spelling and what lies below it is spelled
    // under that. Returns `spelled` as known; what doesn't exist yet is kept
    // as written below the part that does.
    std::string learn(std::string_view spelled);

    // `spelled` with the nearest folder on its way that is known by what it
    // is spelled as known. None when a folder on the way can't be looked at.
    // What was learnt is looked at again first: a folder counts only while
    // its spelling still leads to it (one deleted since may have given its
    // inode number to another), and one made since counts once it exists.
    std::optional<std::string> known(std::string_view spelled) const;

    bool empty() const { return learnt_.empty(); }

    using Spellings = std::unordered_map<FileKey, std::string, FileKey::Hash>;

private:
    // Every path learnt, in the order it was learnt.
    std::vector<std::string> learnt_;
    // What they were when learnt, for learn() itself.
    Spellings spellings_;
};

}  // namespace lumetry
