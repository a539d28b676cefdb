/*
 * Draws a push button as bare text in a theme colour, without the style's frame or padding. The
 * text is stored with its ampersands doubled and undoubled by plainText for measuring and drawing,
 * so both work on the same string.
 */
#include "app/kit/LinkButton.h"

#include "app/kit/FocusRing.h"

#include <QPainter>

namespace lumetry {

LinkButton::LinkButton(const QString& text, const QFont& font, const Theme::Color& color, QWidget* parent)
    : QPushButton(parent), color_(color)
{
    QString escaped = text;
    // QPushButton reads a single "&" as a shortcut marker: "A & B" is stored as "A && B".
    setText(escaped.replace(QLatin1Char('&'), QLatin1String("&&")));
    setFont(font);
    // Keeps Enter in a dialog from pressing the link as its default button.
    setAutoDefault(false);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize LinkButton::sizeHint() const
{
    QFontMetrics m(font());
    return QSize(m.horizontalAdvance(plainText()), m.height());
}

void LinkButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(color_());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, plainText());
    // A link's box is its text: the keyboard's mark is a 2 px rule under it.
    if (FocusRing::shown(*this))
        p.fillRect(QRectF(0, height() - FocusRing::width, width(), FocusRing::width), color_());
}

QString LinkButton::plainText() const
{
    QString t = text();
    return t.replace(QLatin1String("&&"), QLatin1String("&"));
}

}  // namespace lumetry

#include "moc_LinkButton.cpp"
