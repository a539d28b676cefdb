#include "app/history/StatusStrip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/kit/Theme.h"

namespace lumetry {

StatusStrip::StatusStrip(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void StatusStrip::setCells(std::vector<StripCell> cells)
{
    cells_ = std::move(cells);
    update();
}

void StatusStrip::setMoment(std::optional<double> fraction)
{
    if (moment_ == fraction) return;
    moment_ = fraction;
    update();
}

QColor StatusStrip::color(std::optional<Health> health) { return Theme::healthColor(health, Theme::panel2)(); }

double StatusStrip::fractionAt(double x, double width) { return x / (width > 1 ? width : 1); }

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
    if (moment)
        painter.fillRect(QRectF(rect.left() + rect.width() * *moment - 1, rect.top(), 2, rect.height()),
                         Theme::accent());
    painter.restore();
}

void StatusStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), cells_, moment_);
}

void StatusStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit picked(fractionAt(event->position().x(), width()));
}

}  // namespace lumetry

#include "moc_StatusStrip.cpp"
