/*
 * Wraps a widget in a row whose stretches place it by the horizontal part of the alignment, under
 * a width cap.
 */
#include "app/kit/ReadableWidth.h"

#include <QHBoxLayout>
#include <QWidget>

namespace lumetry {

QWidget* readableWidth(QWidget* content, int maxWidth, Qt::Alignment alignment)
{
    auto* wrapper = new QWidget;
    auto* row = new QHBoxLayout(wrapper);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    content->setMaximumWidth(maxWidth);
    const Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
    if (h & (Qt::AlignRight | Qt::AlignHCenter)) row->addStretch(1);
    row->addWidget(content, h & Qt::AlignHCenter ? 0 : 1);
    // Left-aligned, this stretch has factor 0 against the content's 1, so it gets only the width
    // beyond maxWidth.
    if (!(h & Qt::AlignRight)) row->addStretch(h & Qt::AlignHCenter ? 1 : 0);
    return wrapper;
}

}  // namespace lumetry
