/*
 * Paints one resource's readings, slow periods and picked moment from a HistoryModel, and turns
 * clicks and keys into new moments on that same model. The model's signals drive all redrawing; a
 * new resource also changes the widget's fixed height, because memory has an extra row. plotRect,
 * dateAt and paint share one plot rectangle and one linear mapping of time to x, and must change
 * together or a click picks a moment other than the one drawn there. paint takes its width as an
 * argument, so it can draw on any painter, while paintEvent adds the focus ring.
 */
#include "app/history/HistoryChart.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/history/HistoryChartScale.h"
#include "app/history/StatusStrip.h"
#include "app/history/TimeAxis.h"
#include "app/kit/FocusRing.h"
#include "app/kit/Theme.h"
#include "core/history/HistoryDisplay.h"

namespace lumetry {

HistoryChart::HistoryChart(HistoryModel* model, Calendar calendar, QWidget* parent)
    : QWidget(parent), model_(model), calendar_(calendar), installedMemory_(HistoryChartScale::installedMemory())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The signals below report only later changes, so the height for the resource already chosen
    // is set here.
    refit();
    auto repaint = [this] { update(); };
    connect(model, &HistoryModel::dataChanged, this, repaint);
    connect(model, &HistoryModel::momentChanged, this, repaint);
    connect(model, &HistoryModel::rangeChanged, this, repaint);
    connect(model, &HistoryModel::resourceChanged, this, [this] {
        refit();
        update();
    });
}

void HistoryChart::setInstalledMemory(std::uint64_t bytes)
{
    installedMemory_ = bytes;
    update();
}

void HistoryChart::setCalendar(const Calendar& calendar)
{
    calendar_ = calendar;
    update();
}

namespace {

const QString burstLabel = QStringLiteral("Memory spilling to disk");

// The burst row: its label wraps within the label column.
double burstRowHeight()
{
    // The height of 1000 only gives the text room to wrap; boundingRect returns what it really
    // uses. Rounding up keeps the row a whole number of pixels, and the lower bound keeps it tall
    // enough for the lane centred in it.
    const QFontMetricsF metrics(Theme::Fonts::micro());
    const QRectF text = metrics.boundingRect(QRectF(0, 0, HistoryChart::labelWidth, 1000),
                                             Qt::AlignRight | Qt::TextWordWrap, burstLabel);
    return std::max(HistoryChart::laneHeight, std::ceil(text.height()));
}

}  // namespace

// Adds up the rows that paint lays out, so the two must change together. Without the burst row it
// is 110 + 4 + 14 = 128, the same figure sizeHint gives when there is no model; memory adds 4 plus
// the height of its wrapped label.
double HistoryChart::heightFor(Resource resource)
{
    const double burst = resource == Resource::memory ? rowSpacing + burstRowHeight() : 0;
    return plotHeight + burst + rowSpacing + rowHeight;
}

void HistoryChart::refit()
{
    // The QPointer turns null when the model is destroyed; the widget then keeps its last height.
    if (model_) setFixedHeight(static_cast<int>(heightFor(model_->resource())));
}

QSize HistoryChart::sizeHint() const { return {600, model_ ? static_cast<int>(heightFor(model_->resource())) : 128}; }

QRectF HistoryChart::plotRect() const
{
    const double left = labelWidth + gap;
    // At least one pixel wide, even when the widget is narrower than the label column, because
    // dateAt divides by this width.
    return {left, 0, std::max(1.0, width() - left), plotHeight};
}

Date HistoryChart::dateAt(double x) const
{
    const QRectF plot = plotRect();
    const double s = span(model_->range());
    const Date start = model_->end() - s;
    // The inverse of xOf in paint. In a widget 702 wide the plot runs from 102 to 702, so x = 402
    // gives (402 - 102) / 600 = 0.5, the middle of the range.
    return start + (x - plot.left()) / plot.width() * s;
}

void HistoryChart::paint(QPainter& painter, double width) const
{
    if (!model_) return;
    const HistoryModel& model = *model_;
    const HistoryRange range = model.range();
    const Resource resource = model.resource();
    const double s = span(range);
    const Date end = model.end();
    const Date start = end - s;
    // Buckets are drawn at the middle of their time, not at their start.
    const double half = bucket(range) / 2;
    const QRectF plot(labelWidth + gap, 0, std::max(1.0, width - labelWidth - gap), plotHeight);
    const double top = HistoryChartScale::yMax(resource, model.series(), installedMemory_);
    auto xOf = [&](Date t) { return plot.left() + (t - start) / s * plot.width(); };
    // y grows downwards: zero lies on the plot's bottom edge and the top of the scale on its top
    // edge.
    auto yOf = [&](double v) { return plot.bottom() - v / top * plot.height(); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // Value labels, from the full scale at the top down to zero at the bottom.
    painter.setFont(Theme::Fonts::axisMono());
    painter.setPen(Theme::ink3());
    const std::vector<std::string> labels = HistoryChartScale::labels(resource, top);
    const double lineHeight = painter.fontMetrics().height();
    // Spaces the five labels so that the first touches the plot's top and the last ends on its
    // bottom. With a line height of 14 the step is (110 - 14) / 4 = 24, and the last label fills
    // 96 to 110.
    const double step = (plotHeight - lineHeight) / 4;
    for (int i = 0; i < 5; ++i)
        painter.drawText(QRectF(0, step * i, labelWidth, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromStdString(labels[static_cast<std::size_t>(i)]));

    // This inner save confines the clip to the plot's marks; the rows below are drawn after it is
    // restored.
    painter.save();
    painter.setClipRect(plot);
    // Grid under the marks.
    painter.setPen(QPen(Theme::line(), 1));
    for (int i = 0; i <= 4; ++i) {
        // Half a pixel inside the edges, so the clip does not cut the outermost lines to half
        // their width.
        const double y = std::clamp(yOf(top * i / 4), plot.top() + 0.5, plot.bottom() - 0.5);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    // Slow periods of this resource, from the left edge when they began earlier.
    const QColor shade = Theme::coral.withOpacity(0.14);
    for (const EpisodeRow& episode : model.episodes()) {
        if (episode.resource != resource) continue;
        const double x0 = xOf(std::max(episode.start, start));
        // A period that has not ended is shaded up to the end of the range. One that ended before
        // the range gets x1 left of x0 and is skipped.
        const double x1 = xOf(episode.end.value_or(end));
        if (x1 > x0) painter.fillRect(QRectF(x0, plot.top(), x1 - x0, plot.height()), shade);
    }
    // Band and average line, broken where a bucket has no average. The band
    // is filled one pixel column at a time and the line drawn with hairline
    // strokes: Qt's antialiased path filling takes tens of milliseconds on a
    // month of jagged readings, these take well under one.
    const QColor ink2 = Theme::ink2();
    QColor band = ink2;
    band.setAlphaF(band.alphaF() * 0.14);
    QPen hairline(ink2, 1);
    hairline.setCosmetic(true);
    for (const std::vector<ChartBucket>& segment : HistoryChartScale::segments(model.series())) {
        std::vector<QPointF> highs, lows;
        QPolygonF line;
        for (const ChartBucket& b : segment) {
            const double x = xOf(b.start + half);
            // A bucket with an average but no low or high adds a point to the line only; the band
            // then runs straight between its neighbours.
            if (b.low && b.high) {
                highs.emplace_back(x, yOf(*b.high));
                lows.emplace_back(x, yOf(*b.low));
            }
            // segments returns only buckets that have an average, so the value is there.
            line << QPointF(x, yOf(*b.avg));
        }
        for (std::size_t i = 1; i < highs.size(); ++i) {
            const QPointF h0 = highs[i - 1], h1 = highs[i], l0 = lows[i - 1], l1 = lows[i];
            const double span = h1.x() - h0.x();
            if (span <= 0) continue;
            // Each column belongs to the piece its left edge falls in.
            const double from = std::max(std::ceil(h0.x()), plot.left());
            // The right end is left out of the loop: a piece from 10.3 to 13 fills columns 11 and
            // 12, and the next starts at 13. Filling a column twice would darken the translucent
            // band there.
            const double to = std::min(h1.x(), plot.right());
            for (double x = from; x < to; x += 1) {
                const double u = (x - h0.x()) / span;
                const double upper = h0.y() + (h1.y() - h0.y()) * u;
                const double lower = l0.y() + (l1.y() - l0.y()) * u;
                // The lower edge has the larger y. Where low and high meet there is nothing to
                // fill, and the line alone shows.
                if (lower > upper) painter.fillRect(QRectF(x, upper, 1, lower - upper), band);
            }
        }
        if (line.size() > 1) {
            // Two hairlines half a pixel apart read as one line 1.5 px wide.
            painter.setPen(hairline);
            painter.drawPolyline(line);
            painter.translate(0, 0.5);
            painter.drawPolyline(line);
            // Undone at once, or each further segment would sit half a pixel lower.
            painter.translate(0, -0.5);
        } else {
            // A lone bucket still shows, as a dot the width of the line.
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink2);
            painter.drawEllipse(line.front(), 0.75, 0.75);
            painter.setBrush(Qt::NoBrush);
        }
    }
    // Drawn last within the clip, so the rule covers band and line, and a moment outside the range
    // does not show.
    if (const std::optional<Date> moment = model.moment()) {
        const double x = xOf(*moment);
        painter.fillRect(QRectF(x - 1, plot.top(), 2, plot.height()), Theme::accent());
    }
    painter.restore();

    // y is the top of the next free row; the burst row moves it down before the time labels use
    // it.
    double y = plotHeight + rowSpacing;
    if (resource == Resource::memory) {
        painter.setFont(Theme::Fonts::micro());
        painter.setPen(Theme::ink3());
        const double burstHeight = burstRowHeight();
        painter.drawText(QRectF(0, y, labelWidth, burstHeight), Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap,
                         burstLabel);
        const QRectF lane(plot.left(), y + (burstHeight - laneHeight) / 2, plot.width(), laneHeight);
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(lane, 3, 3);
        painter.setClipPath(clip);
        painter.fillRect(lane, Theme::panel2.withOpacity(0.6));
        const std::vector<ChartBucket>& series = model.series();
        if (!series.empty()) {
            // Cells are placed by index, each with an equal share of the lane, while the plot
            // places buckets by their start time.
            const double w = lane.width() / static_cast<double>(series.size());
            // Keeps a short spill visible: 1,200 buckets on 600 px have 0.5 px each, yet a mark is
            // 2 px wide. The clip trims a mark that runs over the lane's end.
            const double cell = std::max(w, 2.0);
            for (std::size_t i = 0; i < series.size(); ++i)
                if (series[i].burst)
                    painter.fillRect(QRectF(lane.left() + w * static_cast<double>(i), lane.top(), cell, lane.height()),
                                     Theme::coral());
        }
        painter.restore();
        y += burstHeight + rowSpacing;
    }

    painter.setFont(Theme::Fonts::axisMono());
    painter.setPen(Theme::ink3());
    for (const TimeAxis::Label& label :
         TimeAxis::place(HistoryDisplay::ticks(range, end, calendar_), QFontMetricsF(Theme::Fonts::axisMono()),
                         plot.left(), plot.width(), 0, plot.right(), rowHeight))
        painter.drawText(label.box.translated(0, y), Qt::AlignCenter | Qt::TextDontClip, label.text);
    painter.restore();
}

void HistoryChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, width());
    if (FocusRing::shown(*this)) FocusRing::paint(painter, plotRect(), 4);
}

void HistoryChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (!model_ || event->button() != Qt::LeftButton) return;
    // Only the plot reacts, not the labels or lanes, which also keeps the date within the range.
    if (plotRect().contains(event->position())) model_->select(dateAt(event->position().x()));
}

void HistoryChart::keyPressEvent(QKeyEvent* event)
{
    // The chart's buckets lie on the strips' grid: one step is one cell.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const auto cells = model_ ? static_cast<std::size_t>(cellCount(model_->range())) : 0;
    const auto to =
        plain && cells > 0 ? StatusStrip::keyedFraction(event->key(), model_->momentFraction(), cells) : std::nullopt;
    // A key the chart does not use, or one with a modifier other than the keypad's, goes to the
    // base class so that parents can still handle it. Without a model cells is 0, which keeps the
    // expression above from touching the null pointer.
    if (!to) return QWidget::keyPressEvent(event);
    FocusRing::keyboardMoved(*this);
    model_->pick(*to);
}

}  // namespace lumetry

#include "moc_HistoryChart.cpp"
