#pragma once

// Keeps a screen's content at a readable width: the content is never wider
// than `maxWidth` and sits at the alignment's edge (leading for the screens),
// while the wrapper takes the whole width offered.
//     layout->addWidget(readableWidth(column, 1100));

#include <Qt>

class QWidget;

namespace lumetry {

// Returns a new wrapper that owns `content`.
QWidget* readableWidth(QWidget* content, int maxWidth, Qt::Alignment alignment = Qt::AlignLeft);

}  // namespace lumetry
