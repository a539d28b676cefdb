#include "app/kit/KeyboardInput.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace lumetry::KeyboardInput {

namespace {

bool lastWasKey = false;

class KeyboardWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Presses reach the widget they are for; the events a worker thread
        // posts to a model are passed over before they are read.
        if (!watched->isWidgetType()) return false;
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::TouchBegin:
            case QEvent::TabletPress: lastWasKey = false; break;
            case QEvent::KeyPress: {
                lastWasKey = true;
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier && !key->isAutoRepeat())
                    return openMenu(*static_cast<QWidget*>(watched), *key);
                break;
            }
            default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // What the Menu key does: the control the key came to, the one with the
    // keyboard, gets the request at its middle, as Qt sends it, and a control
    // without a menu passes it up.
    static bool openMenu(QWidget& to, const QKeyEvent& key)
    {
        if (QApplication::activePopupWidget() || !to.isEnabled()) return false;
        const QPoint middle = to.inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent ask(QContextMenuEvent::Keyboard, middle, to.mapToGlobal(middle), key.modifiers());
        QApplication::sendEvent(&to, &ask);
        return true;
    }
};

QPointer<KeyboardWatch> watch;

}  // namespace

void install()
{
    if (watch || !QCoreApplication::instance()) return;
    watch = new KeyboardWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

bool lastPressWasKey() { return lastWasKey; }

bool asksByKey(const QContextMenuEvent& event) { return event.reason() == QContextMenuEvent::Keyboard; }

QPoint menuPlace(const QWidget& widget, const QRect& item) { return widget.mapToGlobal(item.center()); }

std::optional<ListEnd> listEnd(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier && mods != Qt::ControlModifier) return std::nullopt;
    if (event.key() == Qt::Key_Home) return ListEnd::first;
    if (event.key() == Qt::Key_End) return ListEnd::last;
    return std::nullopt;
}

}  // namespace lumetry::KeyboardInput
