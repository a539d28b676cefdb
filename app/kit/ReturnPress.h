#pragma once

// Return and Enter press a button that has the keyboard, as Space does.
//     if (!ReturnPress::handled(*this, *event)) QAbstractButton::keyPressEvent(event);

#include <QAbstractButton>
#include <QKeyEvent>

namespace lumetry::ReturnPress {

// Clicks `button` when `event` is Return or Enter; false for any other key.
inline bool handled(QAbstractButton& button, const QKeyEvent& event)
{
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) return false;
    button.click();
    return true;
}

}  // namespace lumetry::ReturnPress
