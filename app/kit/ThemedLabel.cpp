/*
 * Shows plain text in a theme colour, written into the label's own palette just before QLabel
 * paints it. Heights for a width are kept in a small cache that holds only while everything in
 * Shape stays the same. Setters for text, font or margins need not clear it, since each height
 * query compares a fresh Shape with the stored one.
 */
#include "app/kit/ThemedLabel.h"

#include <algorithm>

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

ThemedLabel::Shape ThemedLabel::shape() const
{
    return {text(),         font(),      contentsMargins(), frameWidth(),      margin(),  indent(),
            minimumWidth(), alignment(), textFormat(),      layoutDirection(), wordWrap()};
}

int ThemedLabel::heightForWidth(int width) const
{
    Shape now = shape();
    if (measured_ != now) {
        measured_ = std::move(now);
        heightCount_ = 0;
    }
    for (int i = 0; i < heightCount_; ++i)
        if (heights_[std::size_t(i)].first == width) return heights_[std::size_t(i)].second;
    const int height = QLabel::heightForWidth(width);
    // A full cache drops its oldest pair: after widths 100, 200, 300 and 400, asking for 500
    // pushes out 100.
    std::move_backward(heights_.begin(), heights_.end() - 1, heights_.end());
    heights_[0] = {width, height};
    heightCount_ = std::min(heightCount_ + 1, int(heights_.size()));
    return height;
}

void ThemedLabel::paintEvent(QPaintEvent* event)
{
    // Resolved now, so a change of scheme shows on the next paint.
    const QColor wanted = color_.withOpacity(opacity_);
    // setPalette asks for another paint, so setting it unconditionally would make the label
    // repaint without end.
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
