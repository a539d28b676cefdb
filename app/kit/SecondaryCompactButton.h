#pragma once

// The neutral button: a Theme::panel capsule (Theme::panel2 while pressed)
// outlined in Theme::line2, Theme::ink2 label, padded 16 by 8.
//     auto* cancel = new SecondaryCompactButton("Cancel");

#include "app/kit/CompactButton.h"

namespace lumetry {

class SecondaryCompactButton : public CompactButton {
    Q_OBJECT
public:
    explicit SecondaryCompactButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintBackground(QPainter& painter, const QRectF& rect, bool pressed) override;
    QColor labelColor() const override;
};

}  // namespace lumetry
