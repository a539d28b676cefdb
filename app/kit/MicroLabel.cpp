#include "app/kit/MicroLabel.h"

namespace lumetry {

MicroLabel::MicroLabel(const QString& text, const Theme::Color& color, QWidget* parent)
    : ThemedLabel(caption(text), captionFont(), color, parent)
{}

QString MicroLabel::caption(const QString& text) { return text.toUpper(); }

QFont MicroLabel::captionFont()
{
    QFont f = Theme::font(11, QFont::Medium, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return f;
}

}  // namespace lumetry

#include "moc_MicroLabel.cpp"
