#pragma once

// The context menu of an item of the space map, one for the folder list, the
// details panel's rows and the rings: "Delete <name>…", "Add to delete list"
// or "Remove from delete list", and "Show in Folder". Each entry holds the
// item's path only and looks the item up in the tree shown when it runs, so a
// scan or a move to the Trash that finished while the menu was open never
// acts on a tree that is gone.

#include <optional>
#include <string>

#include "core/storage/SizeNode.h"

namespace lumetry {

class ContextMenu;
class SpaceMapModel;

namespace ItemMenu {

// How an item inside a listed folder shows its second entry: the rows keep
// the list entry, disabled; the rings name the listed folder instead.
enum class Covered { keepsListEntry, namesFolder };

// The node at `path` in the tree shown now; none once it is no longer there.
std::optional<SizeNode> current(const SpaceMapModel& model, const std::string& path);

// The entries for `node`. Deleting and listing are disabled while the node is
// refused or lies inside a listed folder.
void fill(ContextMenu& menu, SpaceMapModel& model, const SizeNode& node, Covered covered = Covered::keepsListEntry);

// Entries that act on the item as the tree holds it when they run.
void deleteNow(SpaceMapModel& model, const std::string& path);
void toggle(SpaceMapModel& model, const std::string& path);

}  // namespace ItemMenu

}  // namespace lumetry
