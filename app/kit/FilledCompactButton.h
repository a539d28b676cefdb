#pragma once

// The filled accent button: Theme::accent fill (85 % while pressed), corner
// radius 8, Theme::accentInk label, padded 16 by 8. An action that destroys
// something is filled in Theme::coral instead.
//     auto* ok = new FilledCompactButton("Move to Trash");
//     clear->setFill(Theme::coral);

#include "app/kit/CompactButton.h"

namespace lumetry {

class FilledCompactButton : public CompactButton {
    Q_OBJECT
public:
    explicit FilledCompactButton(const QString& text, QWidget* parent = nullptr);
    void setFill(const Theme::Color& fill);
    const Theme::Color& fill() const { return fill_; }

protected:
    void paintBackground(QPainter& painter, const QRectF& rect, bool pressed) override;
    QColor labelColor() const override;
    void paintFocus(QPainter& painter, const QRectF& rect) override;

private:
    Theme::Color fill_ = Theme::accent;
};

}  // namespace lumetry
