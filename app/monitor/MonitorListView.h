#pragma once

#include <QListView>

#include <set>
#include <string>

namespace lumetry {

class AppQuitter;
class MonitorListModel;
class MonitorRowDelegate;

// The Monitor's app list: rows drawn by MonitorRowDelegate, the header of the
// category in view pinned to the top, a click selects an app and the context
// menu quits it through the quitter. From the keyboard, Up and Down (Home,
// End, Page Up, Page Down) move from app to app and select it, and Return
// opens the inspector on it; the row with the keyboard carries the focus ring.
class MonitorListView : public QListView {
    Q_OBJECT
public:
    MonitorListView(MonitorListModel& model, AppQuitter& quitter, QWidget* parent = nullptr);

    // The row whose header is pinned at the top now; -1 for none.
    int pinnedHeaderRow() const;

signals:
    void appClicked(const std::string& appID);
    void appOpened(const std::string& appID);

protected:
    // Repaints the changed rows alone.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool isApp(int row) const;
    // The app row `steps` app rows on from `from` (back when negative), as
    // far as there are apps; -1 when there is none.
    int appRow(int from, int steps) const;
    // Makes `row` the keyboard's row, shown below the pinned header, and selects its app.
    void moveTo(int row);
    // Scrolls the row into view, clear of the group header pinned at the top.
    void reveal(const QModelIndex& index);
    int appRowsPerPage() const;

    MonitorListModel& model_;
    AppQuitter& quitter_;
    MonitorRowDelegate* delegate_;
    std::set<QString> asked_;
};

}  // namespace lumetry
