#pragma once

// What the keyboard does across the whole application, watched by one filter
// on it: Shift+F10 asks the control with the keyboard for its menu, as the
// Menu key does (a QContextMenuEvent of reason Keyboard, which a control that
// has no menu passes to its parent), and the last press is remembered as a
// key's or a pointer button's, so a window that a key opened shows its focus
// ring at once.
//     KeyboardInput::install();  // once, after the QApplication is made
//     if (KeyboardInput::lastPressWasKey()) FocusRing::keyboardMoved(*sheet);

#include <QPoint>
#include <QRect>

#include <optional>

class QContextMenuEvent;
class QKeyEvent;
class QWidget;

namespace lumetry::KeyboardInput {

// Installs the filter on the application; again, it does nothing.
void install();

// Whether the user's latest press, of a key or a pointer button, was a key's.
bool lastPressWasKey();

// Whether a context menu was asked for by the keyboard, not the pointer.
bool asksByKey(const QContextMenuEvent& event);

// Where a menu asked for by the keyboard opens: at the item it is for, `item`
// in `widget`'s coordinates, on screen.
QPoint menuPlace(const QWidget& widget, const QRect& item);

// The end of a list that Home or End goes to, alone or with Ctrl, on the
// keypad too, as in any list; nothing for any other key.
enum class ListEnd { first, last };
std::optional<ListEnd> listEnd(const QKeyEvent& event);

}  // namespace lumetry::KeyboardInput
