#pragma once

// Tabs through a window as a keyboard user does and tells, at every stop,
// whether the focus shows there: how many of the window's pixels around the
// control change when the focus leaves it. A control scrolled out of view
// changes none, so a stop that shows nothing is one the user can't see.
//     for (const test::TabStop& s : test::tabStops(window, start)) EXPECT_GE(s.changed, 30) << s.name;

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/live/WaitFor.h"

namespace lumetry::test {

struct TabStop {
    QWidget* widget = nullptr;
    std::string name;  // its class and its text or accessible name
    int changed = 0;   // pixels of the window around it that the focus changes
};

inline void pressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &up);
}

// A click of the left button in the middle of `target`, as the mouse gives it.
inline void clickMouse(QWidget* target)
{
    const QPointF middle = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(middle);
    QMouseEvent down(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &up);
}

// Shows `window` active with one button, `asks`, that runs `open` when
// pressed, and presses it by a key (Space) or a click, as a user opens a sheet.
inline void openByButton(QWidget& window, const QString& asks, bool byKey, const std::function<void()>& open)
{
    auto* ask = new QPushButton(asks, &window);
    window.resize(600, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    QObject::connect(ask, &QPushButton::clicked, open);
    if (byKey)
        pressKey(ask, Qt::Key_Space);
    else
        clickMouse(ask);
}

// Lays `screen` out in `window` below a "Start" button, at the main window's
// default size, and shows the window active: a walk begins at the button, as
// from the control before the screen. The button.
inline QPushButton* showWithStart(QWidget& window, QWidget* screen, int stretch = 0)
{
    auto* layout = new QVBoxLayout(&window);
    auto* start = new QPushButton("Start");
    layout->addWidget(start);
    layout->addWidget(screen, stretch);
    window.resize(1180, 760);
    window.show();
    QApplication::setActiveWindow(&window);
    return start;
}

// Presses Tab until the focused widget is one `isIt` takes, at most `most`
// times: that widget, or none.
template <class IsIt>
QWidget* tabUntil(QWidget& window, IsIt isIt, int most = 80)
{
    for (int i = 0; i <= most; ++i) {
        QWidget* at = QApplication::focusWidget();
        if (at && isIt(at)) return at;
        if (i == most) break;
        pressKey(at ? at : &window, Qt::Key_Tab);
        QApplication::processEvents();
    }
    return nullptr;
}

// A shown button of that text.
inline auto buttonNamed(const QString& text)
{
    return [text](QWidget* w) {
        auto* button = qobject_cast<QAbstractButton*>(w);
        return button && button->isVisible() && button->text() == text;
    };
}

// A sheet is a window of its own: waits until one is open and has the keyboard.
inline bool waitForSheet()
{
    return waitFor(
        [] {
            QWidget* sheet = QApplication::activeModalWidget();
            return sheet && QApplication::activeWindow() == sheet;
        },
        10000);
}

// Waits until no sheet is open, then activates `window` again, as the window
// manager does once a sheet has closed.
inline bool backFromSheet(QWidget& window)
{
    if (!waitFor([] { return QApplication::activeModalWidget() == nullptr; }, 10000)) return false;
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    return true;
}

// Whether all of `w` shows in the scroll area it lies in (or, outside one, whether it is shown).
inline bool inView(const QWidget& w)
{
    for (const QWidget* p = w.parentWidget(); p; p = p->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p)) {
            const QWidget* view = area->viewport();
            return view->rect().contains(QRect(w.mapTo(view, QPoint(0, 0)), w.size()));
        }
    }
    return w.isVisible();
}

// Another window that has the keyboard while this lives, as when the user
// switches to another app's window; `back` is given it again at the end.
class ElsewhereWindow {
public:
    explicit ElsewhereWindow(QWidget& back) : back_(back)
    {
        other_.resize(200, 100);
        other_.show();
        QApplication::setActiveWindow(&other_);
        QApplication::processEvents();
    }
    ~ElsewhereWindow()
    {
        QApplication::setActiveWindow(&back_);
        QApplication::processEvents();
    }
    ElsewhereWindow(const ElsewhereWindow&) = delete;
    ElsewhereWindow& operator=(const ElsewhereWindow&) = delete;
    bool active() const { return QApplication::activeWindow() == &other_ && !back_.isActiveWindow(); }

private:
    QWidget other_;
    QWidget& back_;
};

inline std::string describe(const QWidget& w)
{
    QString text = w.accessibleName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&w); button && text.isEmpty()) text = button->text();
    return std::string(w.metaObject()->className()) + " \"" + text.toStdString() + "\"";
}

// What the keyboard is on in `window` now and after each of `presses` Tabs:
// a button by its text, anything else as describe() names it.
inline std::vector<std::string> tabWalk(QWidget& window, int presses)
{
    std::vector<std::string> walk;
    for (int i = 0;; ++i) {
        QWidget* at = QApplication::focusWidget();
        const auto* button = qobject_cast<const QAbstractButton*>(at);
        walk.push_back(button ? button->text().toStdString() : at ? describe(*at) : "nothing");
        if (i == presses) return walk;
        pressKey(at ? at : &window, Qt::Key_Tab);
        QApplication::processEvents();
    }
}

inline int changedPixels(const QImage& a, const QImage& b, const QRect& area)
{
    const QRect r = area.intersected(a.rect()).intersected(b.rect());
    int changed = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) changed += a.pixel(x, y) != b.pixel(x, y);
    return changed;
}

// Tab from `from` until the focus comes back round (at most `most` presses).
inline std::vector<TabStop> tabStops(QWidget& window, QWidget* from, int most = 120)
{
    std::vector<TabStop> stops;
    from->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    for (int i = 0; i < most; ++i) {
        QWidget* at = QApplication::focusWidget();
        pressKey(at ? at : &window, Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* w = QApplication::focusWidget();
        const bool seen = std::any_of(stops.begin(), stops.end(), [&](const TabStop& s) { return s.widget == w; });
        if (!w || w == from || seen) break;
        const QImage focused = window.grab().toImage();
        w->clearFocus();
        QApplication::processEvents();
        const QImage plain = window.grab().toImage();
        const QRect around = QRect(w->mapTo(&window, QPoint(0, 0)), w->size()).adjusted(-4, -4, 4, 4);
        stops.push_back({w, describe(*w), changedPixels(focused, plain, around)});
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    return stops;
}

}  // namespace lumetry::test
