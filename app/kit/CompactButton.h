#pragma once

// The common base of the three button looks the screens share
// (FilledCompactButton, SecondaryCompactButton, GhostButton): a label in the
// badge font with an optional glyph before it, padded, drawn from the pressed
// state at once without animation. clicked(), setEnabled() as usual.

#include <QAbstractButton>

#include <string>

#include "app/kit/Theme.h"

namespace lumetry {

class CompactButton : public QAbstractButton {
    Q_OBJECT
public:
    void setSymbol(std::string symbol);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    CompactButton(const QString& text, double padX, double padY, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    // The shape behind the label, and the label's colour.
    virtual void paintBackground(QPainter& painter, const QRectF& rect, bool pressed) = 0;
    virtual QColor labelColor() const = 0;
    // The keyboard's ring; along the button's capsule unless a look says otherwise.
    virtual void paintFocus(QPainter& painter, const QRectF& rect);

private:
    std::string symbol_;
    double padX_;
    double padY_;
};

}  // namespace lumetry
