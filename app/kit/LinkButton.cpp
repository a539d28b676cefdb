#include "app/kit/LinkButton.h"

#include <QPainter>

namespace lumetry {

LinkButton::LinkButton(const QString& text, const QFont& font, const Theme::Color& color, QWidget* parent)
    : QPushButton(parent), color_(color)
{
    QString escaped = text;
    setText(escaped.replace(QLatin1Char('&'), QLatin1String("&&")));
    setFont(font);
    setAutoDefault(false);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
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
}

QString LinkButton::plainText() const
{
    QString t = text();
    return t.replace(QLatin1String("&&"), QLatin1String("&"));
}

}  // namespace lumetry

#include "moc_LinkButton.cpp"
