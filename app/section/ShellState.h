#pragma once

// What the main window keeps across its sections: the search text of the top
// bar, the selected app and the inspector toggle. The Monitor screen filters
// by the search text and sets the selection on a click. The quick clean
// tells what it removed from disk, so the disk map follows.
//     connect(state, &ShellState::searchTextChanged, this, &MonitorScreen::refilter);

#include <QObject>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace lumetry {

class ShellState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    const std::optional<std::string>& selectedAppID() const { return selectedAppID_; }
    void setSelectedAppID(std::optional<std::string> id);
    bool inspectorOpen() const { return inspectorOpen_; }
    void setInspectorOpen(bool open);
    // Every path removed from disk so far this run, for a disk map that loads
    // its saved scan later.
    const std::vector<std::string>& removedPaths() const { return removedPaths_; }
    void addRemovedPaths(const std::vector<std::string>& paths);

signals:
    void searchTextChanged();
    void selectedAppIDChanged();
    void inspectorOpenChanged();
    void pathsRemoved(const std::vector<std::string>& paths);

private:
    QString searchText_;
    std::optional<std::string> selectedAppID_;
    bool inspectorOpen_ = false;
    std::vector<std::string> removedPaths_;
};

}  // namespace lumetry
