#include "app/history/ReportRowDelegate.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/kit/Glyph.h"
#include "app/kit/TextMeasure.h"
#include "app/kit/Theme.h"

namespace lumetry {
namespace {

constexpr int reportBarHeight = 6, barGap = 5, figureCircle = 6, figureSpacing = 5, figuresSpacing = 12,
              reportLineSpacing = 8;
constexpr int reportGlyphSize = 11, reportGlyphWidth = 14;

QFont reportMono(double size) { return Theme::font(size, QFont::Normal, true); }

QFont reportTagFont() { return Theme::font(11); }

QSize tagSize(const std::string& text)
{
    const QFontMetricsF fm(reportTagFont());
    return {int(std::ceil(fm.horizontalAdvance(QString::fromStdString(text)) + 12)), int(std::ceil(fm.height() + 3))};
}

int wrappedHeight(const std::string& text, int width)
{
    return QFontMetrics(Theme::Fonts::body())
        .boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, QString::fromStdString(text))
        .height();
}

// Draws `text` in `box`, cut at its end where it doesn't fit.
void drawText(QPainter& p, const QRect& box, const QFont& font, const Theme::Color& color, const std::string& text,
              Qt::Alignment alignment)
{
    if (box.width() <= 0) return;
    p.setFont(font);
    p.setPen(color());
    // Widths are whole pixels and advances are not: a pixel of slack keeps a
    // text measured to fit from being cut.
    p.drawText(box, int(alignment | Qt::AlignVCenter) | Qt::TextDontClip,
               QFontMetrics(font).elidedText(QString::fromStdString(text), Qt::ElideRight, box.width() + 1));
}

// A slow line's figures, "● 25 min slowing your computer", from `right` leftwards.
struct Figure {
    std::string value;
    const char* label;
    Theme::Color color;
};

std::vector<Figure> figures(const ReportLine& line)
{
    std::vector<Figure> out;
    if (!line.problemText.empty()) out.push_back({line.problemText, "slowing your computer", Theme::coral});
    if (!line.strainText.empty()) out.push_back({line.strainText, "getting busy", Theme::amber});
    return out;
}

int figureWidth(const Figure& f)
{
    return figureCircle + figureSpacing + TextMeasure::width(reportMono(12), f.value) + figureSpacing +
           TextMeasure::width(Theme::Fonts::micro(), f.label);
}

int slowLineHeight()
{
    return std::max({TextMeasure::lineHeight(Theme::Fonts::body()), TextMeasure::lineHeight(reportMono(12)),
                     TextMeasure::lineHeight(Theme::Fonts::micro())});
}

int causeLineHeight()
{
    return std::max({TextMeasure::lineHeight(Theme::Fonts::body()), tagSize("Ag").height(),
                     TextMeasure::lineHeight(reportMono(12))});
}

int changeLineHeight()
{
    return std::max(
        {TextMeasure::lineHeight(Theme::Fonts::body()), TextMeasure::lineHeight(reportMono(11)), reportGlyphSize});
}

void paintBar(QPainter& p, const QRectF& track, const std::vector<std::pair<double, Theme::Color>>& segments,
              double scale)
{
    QPainterPath clip;
    clip.addRoundedRect(track, 3, 3);
    p.save();
    p.setClipPath(clip);
    double x = track.left();
    for (const auto& [seconds, color] : segments) {
        // Any slow time shows, at least 2 px.
        const double w = seconds > 0 ? std::max(2.0, seconds * scale) : 0;
        p.fillRect(QRectF(x, track.top(), w, track.height()), color());
        x += w;
    }
    p.restore();
}

void paintSlow(QPainter& p, const QRect& r, const ReportLine& line)
{
    const int lineH = slowLineHeight();
    const std::vector<Figure> shown = figures(line);
    int right = r.right() + 1;
    if (shown.empty()) {
        const int w = TextMeasure::width(Theme::Fonts::micro(), "Nothing slow");
        right -= w;
        drawText(p, QRect(right, r.top(), w, lineH), Theme::Fonts::micro(), Theme::ink3, "Nothing slow", Qt::AlignLeft);
    } else {
        int total = -figuresSpacing;
        for (const Figure& f : shown) total += figureWidth(f) + figuresSpacing;
        right -= total;
        int x = right;
        for (const Figure& f : shown) {
            p.setPen(Qt::NoPen);
            p.setBrush(f.color());
            p.drawEllipse(QRectF(x, r.top() + (lineH - figureCircle) / 2.0, figureCircle, figureCircle));
            x += figureCircle + figureSpacing;
            const int valueW = TextMeasure::width(reportMono(12), f.value);
            drawText(p, QRect(x, r.top(), valueW, lineH), reportMono(12), Theme::ink, f.value, Qt::AlignLeft);
            x += valueW + figureSpacing;
            const int labelW = TextMeasure::width(Theme::Fonts::micro(), f.label);
            drawText(p, QRect(x, r.top(), labelW, lineH), Theme::Fonts::micro(), Theme::ink2, f.label, Qt::AlignLeft);
            x += labelW + figuresSpacing;
        }
    }
    drawText(p, QRect(r.left(), r.top(), std::max(0, right - reportLineSpacing - r.left()), lineH),
             Theme::Fonts::body(), Theme::ink, line.title, Qt::AlignLeft);
    if (shown.empty()) return;
    const QRectF track(r.left(), r.top() + lineH + barGap, r.width(), reportBarHeight);
    paintBar(p, track, {{line.problem, Theme::coral}, {line.strain, Theme::amber}},
             line.longest > 0 ? track.width() / line.longest : 0);
}

void paintCause(QPainter& p, const QRect& r, const ReportLine& line)
{
    const int lineH = causeLineHeight();
    const int timeW = TextMeasure::width(reportMono(12), line.trailing);
    const QSize tag = tagSize(line.tag);
    drawText(p, QRect(r.right() + 1 - timeW, r.top(), timeW, lineH), reportMono(12), Theme::ink2, line.trailing,
             Qt::AlignLeft);
    // The name gives way first; the tag and the time never do.
    const int room = std::max(0, r.width() - timeW - 2 * reportLineSpacing - tag.width() - reportLineSpacing);
    const int nameW = std::min(room, TextMeasure::width(Theme::Fonts::body(), line.title));
    drawText(p, QRect(r.left(), r.top(), nameW, lineH), Theme::Fonts::body(), Theme::ink, line.title, Qt::AlignLeft);
    const QRectF pill(r.left() + nameW + reportLineSpacing, r.top() + (lineH - tag.height()) / 2.0, tag.width(),
                      tag.height());
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::panel2());
    p.drawRoundedRect(pill, 5, 5);
    p.setFont(reportTagFont());
    p.setPen(Theme::ink2());
    p.drawText(pill.adjusted(6, 1.5, -6, -1.5), Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(line.tag));
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::coral());
    p.drawRoundedRect(QRectF(r.left(), r.top() + lineH + barGap, r.width() * line.share, reportBarHeight), 3, 3);
}

void paintChange(QPainter& p, const QRect& r, const ReportLine& line)
{
    const int lineH = changeLineHeight();
    Glyph::paint(p, line.symbol,
                 QRectF(r.left() + (reportGlyphWidth - reportGlyphSize) / 2.0,
                        r.top() + (lineH - reportGlyphSize) / 2.0, reportGlyphSize, reportGlyphSize),
                 Theme::ink2());
    const int timesW = TextMeasure::width(reportMono(11), line.trailing);
    drawText(p, QRect(r.right() + 1 - timesW, r.top(), timesW, lineH), reportMono(11), Theme::ink3, line.trailing,
             Qt::AlignLeft);
    int x = r.left() + reportGlyphWidth + reportLineSpacing;
    const int end = r.right() + 1 - timesW - 2 * reportLineSpacing;
    const int titleW = std::min(std::max(0, end - x), TextMeasure::width(Theme::Fonts::body(), line.title));
    drawText(p, QRect(x, r.top(), titleW, lineH), Theme::Fonts::body(), Theme::ink, line.title, Qt::AlignLeft);
    x += titleW + reportLineSpacing;
    drawText(p, QRect(x, r.top(), std::max(0, end - x), lineH), Theme::Fonts::body(), Theme::ink2, line.label,
             Qt::AlignLeft);
}

}  // namespace

ReportRowDelegate::ReportRowDelegate(int gap, QObject* parent) : QStyledItemDelegate(parent), gap_(gap) {}

int ReportRowDelegate::height(const ReportLine& line, int width)
{
    switch (line.kind) {
        case ReportLine::Kind::slow:
            return slowLineHeight() + (line.problem + line.strain > 0 ? barGap + reportBarHeight : 0);
        case ReportLine::Kind::cause: return causeLineHeight() + barGap + reportBarHeight;
        case ReportLine::Kind::change: return changeLineHeight();
        case ReportLine::Kind::tip:
        case ReportLine::Kind::note: return wrappedHeight(line.title, width);
    }
    return 0;
}

void ReportRowDelegate::paintLine(QPainter& p, const QRect& r, const ReportLine& line)
{
    switch (line.kind) {
        case ReportLine::Kind::slow: return paintSlow(p, r, line);
        case ReportLine::Kind::cause: return paintCause(p, r, line);
        case ReportLine::Kind::change: return paintChange(p, r, line);
        case ReportLine::Kind::tip:
        case ReportLine::Kind::note:
            p.setFont(Theme::Fonts::body());
            p.setPen(Theme::ink2());
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromStdString(line.title));
            return;
    }
}

void ReportRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const ReportLinesModel*>(index.model());
    const QRect content = option.rect.adjusted(0, index.row() > 0 ? gap_ : 0, 0, 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The line's own band, reaching a little into the gaps around it.
    const QRectF band = QRectF(content).adjusted(0, -std::min(4, gap_ / 2), 0, std::min(4, gap_ / 2));
    if (option.state & QStyle::State_Selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::accentDim());
        painter->drawRoundedRect(band, 5, 5);
    } else if (option.state & QStyle::State_MouseOver) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::ink.withOpacity(0.07));
        painter->drawRoundedRect(band, 5, 5);
    }
    paintLine(*painter, content, model->row(index.row()));
    painter->restore();
}

QSize ReportRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto* model = static_cast<const ReportLinesModel*>(index.model());
    return {width_, height(model->row(index.row()), width_) + (index.row() > 0 ? gap_ : 0)};
}

}  // namespace lumetry

#include "moc_ReportRowDelegate.cpp"
