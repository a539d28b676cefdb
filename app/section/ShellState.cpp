/*
 * Stores the shared values and signals only real changes, so views wired in both directions settle
 * instead of echoing each other.
 */
#include "app/section/ShellState.h"

namespace lumetry {

void ShellState::setSearchText(const QString& text)
{
    if (text == searchText_) return;
    searchText_ = text;
    emit searchTextChanged();
}

void ShellState::setSelectedAppID(std::optional<std::string> id)
{
    if (id == selectedAppID_) return;
    selectedAppID_ = std::move(id);
    emit selectedAppIDChanged();
}

void ShellState::setInspectorOpen(bool open)
{
    if (open == inspectorOpen_) return;
    inspectorOpen_ = open;
    emit inspectorOpenChanged();
}

void ShellState::addRemovedPaths(const std::vector<std::string>& paths)
{
    if (paths.empty()) return;
    // Stored before the signal, so a listener reading removedPaths() finds them there. Repeated
    // paths stay repeated.
    removedPaths_.insert(removedPaths_.end(), paths.begin(), paths.end());
    emit pathsRemoved(paths);
}

}  // namespace lumetry

#include "moc_ShellState.cpp"
