#include "app/kit/ThemedLabel.h"

namespace lumetry {

ThemedLabel::ThemedLabel(const QString& text, const QFont& font, const Theme::Color& color, QWidget* parent)
    : QLabel(parent), color_(color)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    setText(text);
}

ThemedLabel::ThemedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFont(Theme::Fonts::body());
}

void ThemedLabel::setColor(const Theme::Color& color)
{
    color_ = color;
    update();
}

void ThemedLabel::setOpacity(double opacity)
{
    opacity_ = opacity;
    update();
}

void ThemedLabel::paintEvent(QPaintEvent* event)
{
    // Resolved now, so a change of scheme shows on the next paint.
    const QColor wanted = color_.withOpacity(opacity_);
    if (palette().color(QPalette::WindowText) != wanted || palette().color(QPalette::Text) != wanted) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, wanted);
        p.setColor(QPalette::Text, wanted);
        setPalette(p);
    }
    QLabel::paintEvent(event);
}

}  // namespace lumetry

#include "moc_ThemedLabel.cpp"
