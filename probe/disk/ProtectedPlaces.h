#pragma once

#include <string>
#include <vector>

#include "core/storage/RemovalRules.h"

namespace lumetry {

// What no removal of this program may take, as one judge of the removal
// rules: the delete list asks it when an item is added, and the trasher
// again right before the move or delete.
namespace ProtectedPlaces {

// The rules for `home` with the places their tables name, those below the
// homes in use (the data home's Trash, keyrings and this program's data
// folders, the config home's dconf, the homes themselves, wherever the XDG
// variables put them) and `extras`, each also at its real spelling where a
// link leads elsewhere: a dotfile manager may have made ~/.local, a home or
// any of them a link.
RemovalRules::Judge judge(const std::string& home, std::vector<std::string> extras, const RemovalRules::Homes& homes);

// The homes in use for the user whose home folder `home` is: the data,
// config and state homes the XDG variables name, else their usual spots.
RemovalRules::Homes homesFor(const std::string& home);

// `path` with every link resolved; empty when that fails.
std::string realPath(const std::string& path);

// `path` with every link resolved; itself when that fails.
std::string resolvedOr(const std::string& path);

}  // namespace ProtectedPlaces

}  // namespace lumetry
