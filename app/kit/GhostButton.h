#pragma once

// A borderless button in `tint`, padded 9 by 3; its whole capsule is the
// click area and fills with the tint at 14 % while pressed.
//     auto* open = new GhostButton("Open Lumetry", Theme::accent);

#include "app/kit/CompactButton.h"

namespace lumetry {

class GhostButton : public CompactButton {
    Q_OBJECT
public:
    GhostButton(const QString& text, const Theme::Color& tint, QWidget* parent = nullptr);
    void setTint(const Theme::Color& tint);

protected:
    void paintBackground(QPainter& painter, const QRectF& rect, bool pressed) override;
    QColor labelColor() const override;

private:
    Theme::Color tint_;
};

}  // namespace lumetry
