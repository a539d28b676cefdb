#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/RemovalRules.h"
#include "probe/disk/KnownFolders.h"

namespace lumetry {

// What no removal of this program may take, as one judge of the removal
// rules: the delete list asks it when an item is added, the quick clean's
// plan of every folder it offers, and the trasher again right before the
// move or delete. The judge compares one spelling of every path: ask it
// only of paths spelled by its spelling().
namespace ProtectedPlaces {

// The rules with every protected place by its one spelling, and the folders
// they lie in known by what they are (device and inode), so that a place
// reached by another name (a bind mount of the home) is still that place.
struct Judge {
    RemovalRules::Judge rules;
    KnownFolders folders;
    // The home it judges for, by its one spelling (home()).
    std::string home;

    // `path` as the rules know it: its one spelling (PathSpelling::of), then
    // the nearest folder on its way that is known by what it is spelled as
    // known. None when that can't be told, which refuses the item.
    std::optional<std::string> spelling(std::string_view path) const;
};

// The home folder by its one spelling, its links followed; empty when that
// can't be told, and a judge for such a home refuses everything.
std::string home(const std::string& home);

// The rules for home(`home`) with the places their tables name, those below
// the homes in use (the data home's Trash, keyrings and this program's data
// folders, the config home's dconf, the homes themselves, wherever the XDG
// variables put them) and `extras`: each by its one spelling, and also where
// it leads when it is a link (a dotfile manager may have made ~/.local, a
// home or any of them a link). A home named through a link is where it leads.
// The home is learnt first, so its folders keep the home's spelling.
Judge judge(const std::string& home, std::vector<std::string> extras, RemovalRules::Homes homes);

// The homes in use for the user whose home folder `home` is: the data,
// config and state homes the XDG variables name, else their usual spots.
RemovalRules::Homes homesFor(const std::string& home);

}  // namespace ProtectedPlaces

}  // namespace lumetry
