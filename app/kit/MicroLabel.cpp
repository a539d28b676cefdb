/*
 * Hands ThemedLabel the text already upper-cased, along with the caption font; both helpers are
 * static and usable without a label.
 */
#include "app/kit/MicroLabel.h"

namespace lumetry {

MicroLabel::MicroLabel(const QString& text, const Theme::Color& color, QWidget* parent)
    : ThemedLabel(caption(text), captionFont(), color, parent)
{}

QString MicroLabel::caption(const QString& text) { return text.toUpper(); }

QFont MicroLabel::captionFont() { return Theme::Fonts::caption(); }

}  // namespace lumetry

#include "moc_MicroLabel.cpp"
