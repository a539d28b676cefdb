/*
 * Turns on word wrap once the base constructor has set text, font and colour.
 */
#include "app/kit/WrappingLabel.h"

namespace lumetry {

WrappingLabel::WrappingLabel(const QString& text, const QFont& font, const Theme::Color& color, QWidget* parent)
    : ThemedLabel(text, font, color, parent)
{
    setWordWrap(true);
}

}  // namespace lumetry

#include "moc_WrappingLabel.cpp"
