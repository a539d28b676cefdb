#pragma once

// What the main window keeps across its sections: the search text of the top
// bar, the selected app and the inspector toggle. The Monitor screen filters
// by the search text and sets the selection on a click.
//     connect(state, &ShellState::searchTextChanged, this, &MonitorScreen::refilter);

#include <QObject>
#include <QString>

#include <optional>
#include <string>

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

signals:
    void searchTextChanged();
    void selectedAppIDChanged();
    void inspectorOpenChanged();

private:
    QString searchText_;
    std::optional<std::string> selectedAppID_;
    bool inspectorOpen_ = false;
};

}  // namespace lumetry
