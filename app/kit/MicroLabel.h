#pragma once

// The small upper-case caption above lists and cards: 11 px medium monospaced,
// tracking 1.2, whatever case the text is given in.
//     layout->addWidget(new MicroLabel("Computer", Theme::ink3));

#include "app/kit/ThemedLabel.h"

namespace lumetry {

class MicroLabel : public ThemedLabel {
    Q_OBJECT
public:
    MicroLabel(const QString& text, const Theme::Color& color, QWidget* parent = nullptr);

    // Upper-case by the Unicode default mapping, independent of the locale.
    static QString caption(const QString& text);
    static QFont captionFont();
};

}  // namespace lumetry
