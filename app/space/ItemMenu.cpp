/*
 * Fills a menu for one node, settling the labels and enabled states once, at that time. The delete
 * and list entries go through current() when they are triggered, so they do nothing if the path no
 * longer resolves, while the reveal entry works from the path alone.
 */
#include "app/space/ItemMenu.h"

#include "app/kit/ContextMenu.h"
#include "app/space/RemovalModel.h"
#include "app/space/SpaceMapModel.h"
#include "app/space/SpaceText.h"

namespace lumetry::ItemMenu {

std::optional<SizeNode> current(const SpaceMapModel& model, const std::string& path)
{
    if (!model.root()) return std::nullopt;
    // Returns a copy, so what the caller holds doesn't point into the tree while the removal model
    // acts on it.
    if (const SizeNode* found = model.root()->node(path)) return *found;
    return std::nullopt;
}

void deleteNow(SpaceMapModel& model, const std::string& path)
{
    if (const auto node = current(model, path)) model.removal().deleteNow(*node);
}

void toggle(SpaceMapModel& model, const std::string& path)
{
    if (const auto node = current(model, path)) model.removal().toggle(*node);
}

void fill(ContextMenu& menu, SpaceMapModel& model, const SizeNode& node, Covered covered)
{
    RemovalModel& removal = model.removal();
    const auto covering = removal.selection().covering(node.path);
    const bool refused = removal.refusal(node).has_value();
    // The callbacks run after this call has returned, so they capture a pointer to the model and
    // their own copy of the path, not the `node` reference. The model must outlive the menu.
    SpaceMapModel* m = &model;
    const std::string path = node.path;
    menu.add(
        SpaceText::menuText(SpaceText::shown("Delete " + node.name + "\u2026")), [m, path] { deleteNow(*m, path); },
        !refused && !covering);
    if (covering && covered == Covered::namesFolder) {
        menu.add(SpaceText::menuText(SpaceText::shown("Already in the delete list with " + covering->name)), nullptr,
                 false);
    } else {
        menu.add(
            removal.isSelected(node.path) ? QStringLiteral("Remove from delete list")
                                          : QStringLiteral("Add to delete list"),
            [m, path] { toggle(*m, path); }, !refused && !covering);
    }
    menu.addSeparator();
    menu.add(QStringLiteral("Show in Folder"), [path] { SpaceText::reveal(path); });
}

}  // namespace lumetry::ItemMenu
