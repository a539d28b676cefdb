/*
 * Shows one resource summary as a column of label, figure, caption and sparkline. Data comes in
 * through set, which compares it with what is already shown and passes on just what has changed.
 * The figure and the caption are small widgets that paint their own text, because they must fit it
 * to their width at paint time. Both have a fixed height, so long texts don't push the sparkline
 * about.
 */
#include "app/monitor/StatTile.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/Hairline.h"
#include "app/kit/MicroLabel.h"
#include "app/kit/Sparkline.h"
#include "app/kit/Theme.h"

namespace lumetry {
namespace {

// Rounds to whole pixels, and to at least 1 because Qt rejects a pixel size of 0.
QFont kpi(double size)
{
    QFont f = Theme::Fonts::kpiNum();
    f.setPixelSize(std::max(1, int(std::lround(size))));
    return f;
}

}  // namespace

// The big figure, shrinking to fit before it is cut.
class StatTile::Value : public QWidget {
public:
    explicit Value(QWidget* parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Measured from the full-size font, so a figure that shrinks doesn't change the height of
        // the tile.
        setFixedHeight(QFontMetrics(Theme::Fonts::kpiNum()).height());
    }
    void set(const QString& text, const Theme::Color& color)
    {
        text_ = text;
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Worked out at each paint from the current width, so a resize fits the figure again
        // without a call to set.
        const QFont f = kpi(valueSize(text_, width()));
        p.setFont(f);
        p.setPen(color_());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(text_, Qt::ElideRight, width()));
    }

private:
    QString text_;
    Theme::Color color_ = Theme::ink3;
};

// The caption on one line, cut with an ellipsis at its end where the tile is
// too narrow (a long busiest app's name), so every tile keeps its height.
class StatTile::Caption : public QWidget {
public:
    explicit Caption(QWidget* parent) : QWidget(parent)
    {
        // With the width ignored, a long caption can't widen the tile.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(Theme::Fonts::metaMono()).height());
    }
    void set(const QString& text)
    {
        text_ = text;
        setAccessibleName(text);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(Theme::Fonts::metaMono());
        p.setPen(Theme::ink2());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(p.font()).elidedText(text_, Qt::ElideRight, width()));
    }

private:
    QString text_;
};

double StatTile::valueSize(const QString& value, int width)
{
    const double full = Theme::Fonts::kpiNum().pixelSize();
    const int natural = QFontMetrics(kpi(full)).horizontalAdvance(value);
    // An empty value measures 0 and keeps the full size, which also keeps zero out of the division
    // below.
    if (natural <= width || natural == 0) return full;
    // With a full size of 26, a text 130 px wide in a 104 px space gets 20.8. At 260 px it would
    // get 10.4, but the floor of 18.2 holds and paintEvent cuts the rest with an ellipsis.
    return std::max(full * 0.7, full * double(width) / natural);
}

StatTile::StatTile(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(4);
    label_ = new MicroLabel("", Theme::ink3, this);
    value_ = new Value(this);
    caption_ = new Caption(this);
    spark_ = new Sparkline(Theme::ink3, true, this);
    spark_->setFixedHeight(26);
    column->addWidget(label_);
    column->addWidget(value_);
    column->addWidget(caption_);
    // Beside a taller tile the sparkline stays at the bottom, level with its neighbour's.
    column->addStretch(1);
    column->addWidget(spark_);
}

void StatTile::set(const TileSummary& summary, std::optional<Health> health, std::vector<double> series)
{
    // Most readings change only some of this; unchanged parts are not redrawn.
    if (shown_ && shown_->summary == summary && shown_->health == health && spark_->points() == series) return;
    // Must be worked out before shown_ is overwritten on the next line, or it would always be
    // true. Health counts as part of the text because it colours the figure.
    const bool sameText = shown_ && shown_->summary == summary && shown_->health == health;
    shown_ = Shown{summary, health};
    const Theme::Color& color = Theme::healthColor(health);
    spark_->setColor(color);
    // The series is moved away here, so the comparison with the old points has to come before.
    spark_->setPoints(std::move(series));
    if (sameText) return;
    label_->setText(MicroLabel::caption(QString::fromStdString(summary.label)));
    value_->set(QString::fromStdString(summary.value), color);
    caption_->set(QString::fromStdString(summary.caption));
}

void StatTile::paintEvent(QPaintEvent*)
{
    // The tile itself draws just the line at its trailing edge; the child widgets paint the rest.
    QPainter p(this);
    Hairline::paint(p, rect(), Hairline::trailing);
}

}  // namespace lumetry

#include "moc_StatTile.cpp"
