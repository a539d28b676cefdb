#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStringList>
#include <QTimer>

#include <functional>

#include "tests/app/live/WaitFor.h"

namespace lumetry::test {

// What a context menu looked like around a change made while its loop ran.
struct MenuRun {
    QStringList entries;           // the menu's entries when it opened
    QStringList disabled;          // those of them that could not be chosen
    bool openAfterChange = false;  // still open once the change had settled
};

// Opens `widget`'s context menu at `at`, and while the menu's own event loop
// runs: makes `change` (a refresh, a rescan, an appearance change), lets what
// it posted run, hands the menu to `inMenu` when it is still open, and closes
// it. `widget` may be deleted by the change: it is not touched afterwards.
inline MenuRun runMenuWhile(QWidget* widget, QPoint at, const std::function<void()>& change,
                            const std::function<void(QMenu&)>& inMenu = {})
{
    MenuRun run;
    bool done = false;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            for (QAction* action : menu->actions()) {
                run.entries << action->text();
                if (!action->isEnabled() && !action->isSeparator()) run.disabled << action->text();
            }
        change();
        QTimer::singleShot(30, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                run.openAfterChange = true;
                if (inMenu) inMenu(*menu);
                menu->close();
            }
            done = true;
        });
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &event);
    waitFor([&] { return done; }, 10000);
    return run;
}

// The menu that `ask` opens, as it stood when it opened: its entries and
// where it stands on screen (no entries when none opened). It is closed again.
struct OpenedMenu {
    QStringList entries;
    QPoint at;
};
inline OpenedMenu menuOpenedBy(const std::function<void()>& ask)
{
    OpenedMenu opened;
    bool looked = false;
    QTimer::singleShot(0, [&] {
        looked = true;
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                if (!action->isSeparator()) opened.entries << action->text();
            opened.at = menu->pos();
            menu->close();
        }
    });
    ask();
    waitFor([&] { return looked; }, 10000);
    return opened;
}

// The Menu key on `focused`, as the window system hands it to the control
// with the keyboard: a request of reason Keyboard at the control's middle.
inline void pressMenuKey(QWidget* focused)
{
    const QPoint middle = focused->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, middle, focused->mapToGlobal(middle));
    QCoreApplication::sendEvent(focused, &event);
}

// Runs the entry of `menu` whose text starts with `text`.
inline void trigger(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text().startsWith(text)) action->trigger();
}

}  // namespace lumetry::test
