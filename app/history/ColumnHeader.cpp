#include "app/history/ColumnHeader.h"

namespace lumetry::ColumnHeader {

ThemedLabel* title(const char* text, Qt::Alignment alignment)
{
    QFont font = Theme::font(10, QFont::Medium, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    auto* label = new ThemedLabel(QString::fromUtf8(text).toUpper(), font, Theme::ink3);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

QWidget* fixedWidth(QWidget* widget, int width)
{
    widget->setFixedWidth(width);
    return widget;
}

}  // namespace lumetry::ColumnHeader
