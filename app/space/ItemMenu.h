#pragma once

// The context menu of an item of the space map: "Delete <name>…", "Add to
// delete list" or "Remove from delete list", and "Show in Folder". Each
// entry holds the item's path only and looks the item up in the tree shown
// when it runs, so a scan or a move to the Trash that finished while the
// menu was open never acts on a tree that is gone.

#include <optional>
#include <string>

#include "core/storage/SizeNode.h"

namespace lumetry {

class ContextMenu;
class SpaceMapModel;

namespace ItemMenu {

// The node at `path` in the tree shown now; none once it is no longer there.
std::optional<SizeNode> current(const SpaceMapModel& model, const std::string& path);

// The three entries for `node`; the first two are disabled when `blocked`.
void fill(ContextMenu& menu, SpaceMapModel& model, const SizeNode& node, bool blocked);

// Entries that act on the item as the tree holds it when they run.
void deleteNow(SpaceMapModel& model, const std::string& path);
void toggle(SpaceMapModel& model, const std::string& path);

}  // namespace ItemMenu

}  // namespace lumetry
