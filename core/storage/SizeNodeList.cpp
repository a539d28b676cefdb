/*
 * Builds, orders and compares child lists whose elements are shared, immutable nodes; it sits
 * apart from the header because this work needs SizeNode's full definition.
 */
#include "core/storage/SizeNodeList.h"

#include <algorithm>

#include "core/storage/SizeNode.h"

namespace lumetry {

SizeNodeList::SizeNodeList(std::initializer_list<SizeNode> nodes)
{
    items_.reserve(nodes.size());
    // Elements of an initializer list are const, so each is copied here, where the vector overload
    // can move.
    for (const SizeNode& node : nodes) items_.push_back(std::make_shared<const SizeNode>(node));
}

SizeNodeList::SizeNodeList(std::vector<SizeNode> nodes)
{
    items_.reserve(nodes.size());
    for (SizeNode& node : nodes) items_.push_back(std::make_shared<const SizeNode>(std::move(node)));
}

void SizeNodeList::push_back(SizeNode node) { items_.push_back(std::make_shared<const SizeNode>(std::move(node))); }

void SizeNodeList::sortBySize()
{
    std::stable_sort(items_.begin(), items_.end(), [](const Pointer& a, const Pointer& b) {
        if (a->bytes != b->bytes) return a->bytes > b->bytes;
        return a->name < b->name;
    });
}

bool SizeNodeList::operator==(const SizeNodeList& other) const
{
    if (items_.size() != other.items_.size()) return false;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // Equal pointers mean the same node, so its subtree isn't walked.
        if (items_[i] != other.items_[i] && !(*items_[i] == *other.items_[i])) return false;
    }
    return true;
}

}  // namespace lumetry
