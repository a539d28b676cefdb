#pragma once

// A ThemedLabel that wraps at word boundaries, for sentences taken from the
// disk or the rules; still plain text whatever it contains.
//     column->addWidget(new WrappingLabel(explanation, Theme::Fonts::body(), Theme::ink2));

#include "app/kit/ThemedLabel.h"

namespace lumetry {

class WrappingLabel : public ThemedLabel {
    Q_OBJECT
public:
    WrappingLabel(const QString& text, const QFont& font, const Theme::Color& color, QWidget* parent = nullptr);
};

}  // namespace lumetry
