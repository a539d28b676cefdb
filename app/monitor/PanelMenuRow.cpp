/*
 * Paints and drives a button that looks like a menu item, with an optional second line and an
 * optional shortcut text at the right. Mouse, Return, Enter and Space all end in the button's
 * clicked signal, to which the constructor ties the action. Hovering is tracked by the enter and
 * leave events, and each change asks for a repaint. The size hint and the painting share the same
 * paddings and gaps, which have to change together.
 */
#include "app/monitor/PanelMenuRow.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/kit/FocusRing.h"
#include "app/kit/Theme.h"

namespace lumetry {
namespace {

// In pixels; sizeHint reserves this space and paintEvent uses it up, so the text fits exactly at
// the hinted size.
constexpr int menuPadX = 9, menuPadY = 4, menuSpacing = 6, menuLineGap = 1;

}  // namespace

PanelMenuRow::PanelMenuRow(const QString& title, const std::optional<QString>& detail,
                           const std::optional<QString>& shortcut, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), title_(title), detail_(detail), shortcut_(shortcut)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An empty std::function would throw when called, so it is not connected at all.
    if (action) connect(this, &QAbstractButton::clicked, this, [action] { action(); });
}

QSize PanelMenuRow::sizeHint() const
{
    const QFontMetrics body(Theme::Fonts::body()), micro(Theme::Fonts::micro());
    int h = body.height();
    if (detail_) h += menuLineGap + micro.height();
    int w = body.horizontalAdvance(title_);
    if (shortcut_) w += menuSpacing + body.horizontalAdvance(*shortcut_);
    return {w + 2 * menuPadX, h + 2 * menuPadY};
}

// The width may shrink to the bare padding because paintEvent cuts the texts with an ellipsis; the
// height may not shrink.
QSize PanelMenuRow::minimumSizeHint() const { return {2 * menuPadX, sizeHint().height()}; }

void PanelMenuRow::enterEvent(QEnterEvent* event)
{
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PanelMenuRow::leaveEvent(QEvent* event)
{
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PanelMenuRow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Return:
        // click() emits the same signal as the mouse does, so the action has a single way in.
        case Qt::Key_Enter: click(); return;
        // Up and Down go from row to row, as in a menu: the panel says which.
        case Qt::Key_Up:
        // An ignored key event goes on to the parent widget; the base class could move the focus
        // by itself.
        case Qt::Key_Down: event->ignore(); return;
        default: QAbstractButton::keyPressEvent(event);
    }
}

void PanelMenuRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hovering_) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 5, 5);
        p.fillPath(shape, Theme::accent());
    }
    const QColor ink = hovering_ ? QColor(Qt::white) : Theme::ink();
    // Scales the alpha the ink already has, so a translucent theme colour gets fainter still.
    auto faded = [&](double opacity) {
        QColor c = ink;
        c.setAlphaF(c.alphaF() * opacity);
        return c;
    };
    const QFont bodyFont = Theme::Fonts::body(), microFont = Theme::Fonts::micro();
    const QFontMetrics body(bodyFont), micro(microFont);
    const QRect inner = rect().adjusted(menuPadX, menuPadY, -menuPadX, -menuPadY);
    // QRect::right() is the last pixel inside, hence the 1. In a row 200 px wide, inner runs from
    // 9 to 190 and right is 191; a 40 px shortcut is drawn from 151 and moves right to 145, which
    // leaves 136 px for the title.
    int right = inner.right() + 1;
    if (shortcut_) {
        p.setFont(bodyFont);
        p.setPen(faded(hovering_ ? 0.85 : 0.45));
        const int w = body.horizontalAdvance(*shortcut_);
        p.drawText(QRect(right - w, inner.top(), w, inner.height()), Qt::AlignRight | Qt::AlignVCenter, *shortcut_);
        right -= w + menuSpacing;
    }
    // In a very narrow row the shortcut can push right past the left edge; the width then stops at
    // 0.
    const int textWidth = std::max(0, right - inner.left());
    const int blockHeight = body.height() + (detail_ ? menuLineGap + micro.height() : 0);
    // Title and detail are centred as one block, so a row stretched in height keeps them together.
    int y = inner.top() + (inner.height() - blockHeight) / 2;
    p.setFont(bodyFont);
    p.setPen(ink);
    p.drawText(QRect(inner.left(), y, textWidth, body.height()), Qt::AlignLeft | Qt::AlignVCenter,
               body.elidedText(title_, Qt::ElideRight, textWidth));
    if (detail_) {
        y += body.height() + menuLineGap;
        p.setFont(microFont);
        p.setPen(faded(hovering_ ? 0.85 : 0.6));
        p.drawText(QRect(inner.left(), y, textWidth, micro.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   micro.elidedText(*detail_, Qt::ElideRight, textWidth));
    }
    // On the lit row an accent ring would vanish.
    if (FocusRing::shown(*this))
        FocusRing::paint(p, QRectF(rect()), 5, hovering_ ? QColor(Qt::white) : Theme::accent());
}

}  // namespace lumetry

#include "moc_PanelMenuRow.cpp"
