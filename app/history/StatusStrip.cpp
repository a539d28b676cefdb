/*
 * Draws health cells as a bar with a marker and turns clicks and keys into fractions of its width.
 * Input never moves the marker: both handlers only emit picked(), and the owner has to call
 * setMoment() for the new moment to show. Key steps start from the stored moment, so without that
 * call each arrow press would report the same cell again.
 */
#include "app/history/StatusStrip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/kit/FocusRing.h"
#include "app/kit/Theme.h"

namespace lumetry {

StatusStrip::StatusStrip(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void StatusStrip::setCells(std::vector<StripCell> cells)
{
    cells_ = std::move(cells);
    update();
}

void StatusStrip::setMoment(std::optional<double> fraction)
{
    // An unchanged moment costs no repaint.
    if (moment_ == fraction) return;
    moment_ = fraction;
    update();
}

QColor StatusStrip::color(std::optional<Health> health) { return Theme::healthColor(health, Theme::panel2)(); }

// A click at 60 on a 240 px strip gives 0.25. Widths of 1 or less divide by 1, so a collapsed
// strip can't divide by zero.
double StatusStrip::fractionAt(double x, double width) { return x / (width > 1 ? width : 1); }

std::optional<double> StatusStrip::keyedFraction(int key, std::optional<double> moment, std::size_t cells)
{
    if (cells == 0) return std::nullopt;
    const double n = static_cast<double>(cells);
    // The cell the moment falls in; the range's end belongs to the last one.
    const auto at = [&] { return std::clamp(std::floor(*moment * n), 0.0, n - 1); };
    double cell = 0;
    // at() reads the moment, so the arrows call it only when there is one. With 4 cells and a
    // moment of 0.6 the cell is floor(2.4) = 2: Left goes to cell 1 and reports 1.5 / 4 = 0.375,
    // Right goes to cell 3 and reports 0.875.
    switch (key) {
        case Qt::Key_Home: cell = 0; break;
        case Qt::Key_End: cell = n - 1; break;
        case Qt::Key_Left: cell = moment ? std::max(at() - 1, 0.0) : n - 1; break;
        case Qt::Key_Right: cell = moment ? std::min(at() + 1, n - 1) : 0; break;
        default: return std::nullopt;
    }
    return (cell + 0.5) / n;
}

void StatusStrip::paint(QPainter& painter, const QRectF& rect, const std::vector<StripCell>& cells,
                        std::optional<double> moment)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect, 4, 4);
    painter.setClipPath(clip);
    if (cells.empty()) {
        painter.fillRect(rect, Theme::panel2());
    } else {
        // Each cell reaches 0.6 px under its right neighbour so no seam shows.
        const double w = rect.width() / static_cast<double>(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i)
            painter.fillRect(QRectF(rect.left() + w * static_cast<double>(i), rect.top(), w + 0.6, rect.height()),
                             color(cells[i].health));
    }
    // Drawn after the cells so that it lies on top, 2 px wide and centred on the moment. At either
    // end the clip cuts off the outer half.
    if (moment)
        painter.fillRect(QRectF(rect.left() + rect.width() * *moment - 1, rect.top(), 2, rect.height()),
                         Theme::accent());
    painter.restore();
}

void StatusStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), cells_, moment_);
    if (FocusRing::shown(*this)) FocusRing::paint(painter, QRectF(rect()), 4);
}

void StatusStrip::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the strip picks nothing, so a press can be taken back by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit picked(fractionAt(event->position().x(), width()));
}

void StatusStrip::keyPressEvent(QKeyEvent* event)
{
    // Arrows on the number pad carry the keypad modifier and still count as plain.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const auto to = plain ? keyedFraction(event->key(), moment_, cells_.size()) : std::nullopt;
    // Keys not used here go to the base class, which lets a parent handle them.
    if (!to) return QWidget::keyPressEvent(event);
    FocusRing::keyboardMoved(*this);
    emit picked(*to);
}

}  // namespace lumetry

#include "moc_StatusStrip.cpp"
