/*
 * Makes the title labels of a table header, upper-cased and centred vertically, and fixes widget
 * widths so that titles and columns line up.
 */
#include "app/history/ColumnHeader.h"

namespace lumetry::ColumnHeader {

ThemedLabel* title(const char* text, Qt::Alignment alignment)
{
    auto* label = new ThemedLabel(QString::fromUtf8(text).toUpper(), Theme::Fonts::columnCaption(), Theme::ink3);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

QWidget* fixedWidth(QWidget* widget, int width)
{
    widget->setFixedWidth(width);
    return widget;
}

}  // namespace lumetry::ColumnHeader
