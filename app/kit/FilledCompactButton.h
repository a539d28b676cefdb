#pragma once

// The filled accent button: Theme::accent fill (85 % while pressed), corner
// radius 8, Theme::accentInk label, padded 16 by 8.
//     auto* ok = new FilledCompactButton("Move to Trash");

#include "app/kit/CompactButton.h"

namespace lumetry {

class FilledCompactButton : public CompactButton {
    Q_OBJECT
public:
    explicit FilledCompactButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintBackground(QPainter& painter, const QRectF& rect, bool pressed) override;
    QColor labelColor() const override;
    void paintFocus(QPainter& painter, const QRectF& rect) override;
};

}  // namespace lumetry
