#pragma once

// A context menu that nothing short-lived owns. Rows are built again when
// their model changes (a scan, a move to the Trash, a change of appearance),
// and a menu parented to one would be deleted with it while the menu's own
// event loop still runs. This menu has no parent, closes when the widget it
// was opened over goes away, and runs an entry only while that widget still
// exists. Entries capture plain values (paths, ids), never references into
// rows or models, and look their target up again when they run.
//     ContextMenu menu(this);
//     menu.add("Copy", [value] { QGuiApplication::clipboard()->setText(value); });
//     menu.exec(event->globalPos());  // `this` may be gone once it returns

#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace lumetry {

class ContextMenu {
public:
    explicit ContextMenu(QWidget* source);
    ~ContextMenu();
    ContextMenu(const ContextMenu&) = delete;
    ContextMenu& operator=(const ContextMenu&) = delete;

    QAction* add(const QString& text, std::function<void()> run, bool enabled = true);
    void addSeparator();
    bool isEmpty() const;

    // Shows the menu and returns once it has closed. The caller touches
    // nothing of the source afterwards: a refresh may have deleted it.
    void exec(const QPoint& globalPos);

private:
    QPointer<QWidget> source_;
    QPointer<QMenu> menu_;
};

}  // namespace lumetry
