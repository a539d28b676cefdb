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
// menu quits it through the quitter.
class MonitorListView : public QListView {
    Q_OBJECT
public:
    MonitorListView(MonitorListModel& model, AppQuitter& quitter, QWidget* parent = nullptr);

    // The row whose header is pinned at the top now; -1 for none.
    int pinnedHeaderRow() const;

signals:
    void appClicked(const std::string& appID);

protected:
    // Repaints the changed rows alone.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    MonitorListModel& model_;
    AppQuitter& quitter_;
    MonitorRowDelegate* delegate_;
    std::set<QString> asked_;
};

}  // namespace lumetry
