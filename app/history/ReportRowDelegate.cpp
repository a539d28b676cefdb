/*
 * Measures and paints the lines of the report's cards. lay() turns a line and a width into text
 * runs, dots, a tag, an arrow and a height, and both height() and paintLine() go through it, so
 * the room an item asks for and what is drawn in it come from the same arithmetic. itemHeight()
 * adds the gaps and edges to that height, and contentRect() and bandRect() take them off again
 * when painting. Tips and notes skip the runs: their text is wrapped when measured and again when
 * drawn. sizeHint() relies on the width set beforehand.
 */
#include "app/history/ReportRowDelegate.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "app/kit/Glyph.h"
#include "app/kit/TextMeasure.h"
#include "app/kit/Theme.h"

namespace lumetry {
namespace {

constexpr int reportBarHeight = 6, barGap = 5, figureCircle = 6, figureSpacing = 5, figuresSpacing = 12,
              reportLineSpacing = 8;
constexpr int reportGlyphSize = 11, reportGlyphWidth = 14;

QSize tagSize(const std::string& text)
{
    // The extra 12 across and 3 down are the padding paintLaid() takes off again, 6 at each side
    // and 1.5 above and below. Change both together, or the text no longer sits in its pill.
    const QFontMetricsF fm(Theme::Fonts::micro());
    return {int(std::ceil(fm.horizontalAdvance(QString::fromStdString(text)) + 12)), int(std::ceil(fm.height() + 3))};
}

int wrappedHeight(const std::string& text, int width)
{
    // itemHeight() can pass a width of 0 for a very narrow list, so the box is kept at least 1
    // wide. Its height is far more than a text needs, so only the width decides where lines break.
    return QFontMetrics(Theme::Fonts::body())
        .boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, QString::fromStdString(text))
        .height();
}

int reportAdvance(const QFont& font, const QString& text)
{
    // Rounds up, so a run's whole-pixel box is not narrower than its text: an advance of 40.2
    // takes 41.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// What a line draws, laid out for one width: runs of text that are never cut
// (only a cause's app name may end in an ellipsis), the figures' dots, a
// cause's tag, a change's arrow, and where the bar goes.
struct ReportRun {
    // Relative to the content's top left corner; paintLaid() moves the painter there before
    // drawing.
    QRect box;
    QFont font;
    Theme::Color color;
    QString text;
};
struct ReportDot {
    QRectF box;
    Theme::Color color;
};
struct ReportLaid {
    std::vector<ReportRun> runs;
    std::vector<ReportDot> dots;
    std::optional<QRectF> pill;
    QString pillText;
    std::optional<QRectF> glyph;
    // Stays 0 for a slow line without figures, which gets no room for a bar.
    int barTop = 0;  // slow and cause lines
    int height = 0;
};

// A slow line's figures, "● 25 min slowing your computer".
struct Figure {
    QString value;
    const char* label;
    Theme::Color color;
};

std::vector<Figure> figures(const ReportLine& line)
{
    // Problem comes before strain, the order in which paintLaid() gives the bar its segments, so
    // figures and colours read the same way. A figure whose text is empty is left out, and with
    // both empty laySlow() says so in words.
    std::vector<Figure> out;
    if (!line.problemText.empty())
        out.push_back(
            {QString::fromStdString(line.problemText), "slowing your computer", Theme::healthColor(Health::problem)});
    if (!line.strainText.empty())
        out.push_back({QString::fromStdString(line.strainText), "getting busy", Theme::healthColor(Health::strain)});
    return out;
}

int figureWidth(const Figure& f)
{
    // Adds up the same steps placeFigure() takes: dot, space, value, space, words. If the two
    // differ, a figure that was judged to fit could wrap or run past the right edge.
    return figureCircle + figureSpacing + reportAdvance(Theme::Fonts::metaMono(), f.value) + figureSpacing +
           reportAdvance(Theme::Fonts::micro(), QString::fromUtf8(f.label));
}

int slowLineHeight()
{
    // The tallest of the fonts used on the line. All runs get boxes of this height and are centred
    // in them, so texts of different sizes share a middle.
    return std::max({TextMeasure::lineHeight(Theme::Fonts::body()), TextMeasure::lineHeight(Theme::Fonts::metaMono()),
                     TextMeasure::lineHeight(Theme::Fonts::micro())});
}

int causeLineHeight()
{
    // The tag's height depends on its font alone, so any sample text serves here.
    return std::max({TextMeasure::lineHeight(Theme::Fonts::body()), tagSize("Ag").height(),
                     TextMeasure::lineHeight(Theme::Fonts::metaMono())});
}

int changeLineHeight()
{
    return std::max({TextMeasure::lineHeight(Theme::Fonts::body()), TextMeasure::lineHeight(Theme::Fonts::microMono()),
                     reportGlyphSize});
}

// Places a figure from `x` on the line at `top`; a figure wider than the
// line puts its words on the next line, under its value.
int placeFigure(ReportLaid& laid, const Figure& f, int x, int left, int width, int top, int lineH)
{
    laid.dots.push_back({QRectF(x, top + (lineH - figureCircle) / 2.0, figureCircle, figureCircle), f.color});
    x += figureCircle + figureSpacing;
    const int valueW = reportAdvance(Theme::Fonts::metaMono(), f.value);
    laid.runs.push_back({QRect(x, top, valueW, lineH), Theme::Fonts::metaMono(), Theme::ink, f.value});
    x += valueW + figureSpacing;
    const QString label = QString::fromUtf8(f.label);
    const int labelW = reportAdvance(Theme::Fonts::micro(), label);
    // Words that end exactly at the right edge still fit. Otherwise they start 11 from the left,
    // the width of dot and space, which lines them up under the value of a figure placed at
    // `left`.
    if (x + labelW > left + width) {
        top += lineH;
        x = left + figureCircle + figureSpacing;
    }
    laid.runs.push_back({QRect(x, top, labelW, lineH), Theme::Fonts::micro(), Theme::ink2, label});
    // The bottom of the figure, one or two lines below where it started, so the next one can be
    // stacked from there.
    return top + lineH;
}

// The title with the figures at the right end of its line; where they don't
// fit beside it they go under it, side by side or one a line.
ReportLaid laySlow(const ReportLine& line, int width)
{
    ReportLaid laid;
    const int lineH = slowLineHeight();
    const QString title = QString::fromStdString(line.title);
    const int titleW = reportAdvance(Theme::Fonts::body(), title);
    laid.runs.push_back({QRect(0, 0, titleW, lineH), Theme::Fonts::body(), Theme::ink, title});
    const std::vector<Figure> shown = figures(line);
    int bottom = lineH;
    if (shown.empty()) {
        const QString nothing = QStringLiteral("Nothing slow");
        const int w = reportAdvance(Theme::Fonts::micro(), nothing);
        // The words go to the right end when they fit with 8 to spare, otherwise to a second line.
        // The height has no bar in it, as there is no time to draw.
        const bool beside = titleW + reportLineSpacing + w <= width;
        laid.runs.push_back(
            {QRect(beside ? width - w : 0, beside ? 0 : lineH, w, lineH), Theme::Fonts::micro(), Theme::ink3, nothing});
        laid.height = beside ? lineH : 2 * lineH;
        return laid;
    }
    // Starting at minus one space cancels the one the loop adds after the last figure: widths of
    // 100 and 80 give -12 + 112 + 92 = 192, which is 100 + 12 + 80.
    int total = -figuresSpacing;
    for (const Figure& f : shown) total += figureWidth(f) + figuresSpacing;
    // The row ends exactly at the right edge. Its figures are known to fit, so placeFigure()
    // doesn't wrap here and its result isn't needed; `bottom` stays at one line.
    if (titleW + reportLineSpacing + total <= width) {
        int x = width - total;
        for (const Figure& f : shown) {
            placeFigure(laid, f, x, 0, width, 0, lineH);
            x += figureWidth(f) + figuresSpacing;
        }
    } else if (total <= width) {
        int x = 0;
        for (const Figure& f : shown) {
            placeFigure(laid, f, x, 0, width, lineH, lineH);
            x += figureWidth(f) + figuresSpacing;
        }
        bottom = 2 * lineH;
    } else {
        // Not even a row of their own holds the figures, so each starts where the one before
        // ended, which may be two lines down.
        for (const Figure& f : shown) bottom = placeFigure(laid, f, 0, 0, width, bottom, lineH);
    }
    laid.barTop = bottom + barGap;
    laid.height = laid.barTop + reportBarHeight;
    return laid;
}

// The app's name, its resource's tag and the time on one line; where they
// don't fit, the tag and the time go under the name. Only a name longer than
// the whole line is cut, at its end.
ReportLaid layCause(const ReportLine& line, int width)
{
    ReportLaid laid;
    const int lineH = causeLineHeight();
    const QString name = QString::fromStdString(line.title);
    const QString time = QString::fromStdString(line.trailing);
    const int timeW = reportAdvance(Theme::Fonts::metaMono(), time);
    const QSize tag = tagSize(line.tag);
    const int nameW = reportAdvance(Theme::Fonts::body(), name);
    // A name of 120, a tag of 50 and a time of 40 need 120 + 8 + 50 + 8 + 40 = 226; at 225 the tag
    // and the time move down together.
    const bool oneLine = nameW + reportLineSpacing + tag.width() + reportLineSpacing + timeW <= width;
    const int shownNameW = std::min(nameW, width);
    laid.runs.push_back(
        {QRect(0, 0, shownNameW, lineH), Theme::Fonts::body(), Theme::ink,
         nameW <= width ? name : QFontMetrics(Theme::Fonts::body()).elidedText(name, Qt::ElideRight, width)});
    const int tagTop = oneLine ? 0 : lineH;
    const int tagLeft = oneLine ? shownNameW + reportLineSpacing : 0;
    laid.pill = QRectF(tagLeft, tagTop + (lineH - tag.height()) / 2.0, tag.width(), tag.height());
    laid.pillText = QString::fromStdString(line.tag);
    // The time keeps to the right edge on either line, so times stay in one column down the card.
    laid.runs.push_back({QRect(width - timeW, tagTop, timeW, lineH), Theme::Fonts::metaMono(), Theme::ink2, time});
    laid.barTop = tagTop + lineH + barGap;
    laid.height = laid.barTop + reportBarHeight;
    return laid;
}

// The arrow, the resource, the change and both weeks' times on one line;
// where they don't fit, the times go under the words, and the change under
// the resource when it doesn't fit beside it either.
ReportLaid layChange(const ReportLine& line, int width)
{
    ReportLaid laid;
    const int lineH = changeLineHeight();
    // Centres the arrow in its 14 wide column, 1.5 from the left. The words start at 22, after the
    // column and a space, and parts that move down start there too.
    laid.glyph = QRectF((reportGlyphWidth - reportGlyphSize) / 2.0, (lineH - reportGlyphSize) / 2.0, reportGlyphSize,
                        reportGlyphSize);
    const QString title = QString::fromStdString(line.title), label = QString::fromStdString(line.label),
                  times = QString::fromStdString(line.trailing);
    const int titleW = reportAdvance(Theme::Fonts::body(), title), labelW = reportAdvance(Theme::Fonts::body(), label),
              timesW = reportAdvance(Theme::Fonts::microMono(), times);
    const int indent = reportGlyphWidth + reportLineSpacing;
    const int words = indent + titleW + reportLineSpacing + labelW;
    laid.runs.push_back({QRect(indent, 0, titleW, lineH), Theme::Fonts::body(), Theme::ink, title});
    // Say the title takes 50, the change 80 and the times 60. The words end at 22 + 50 + 8 + 80 =
    // 160. At a width of 200 they share a line, but the times would need 228 and go below. At 150
    // the change goes below as well, and the times, needing 22 + 80 + 8 + 60 = 170, take a third
    // line.
    const bool labelBeside = words <= width;
    const int labelTop = labelBeside ? 0 : lineH;
    const int labelLeft = labelBeside ? indent + titleW + reportLineSpacing : indent;
    laid.runs.push_back({QRect(labelLeft, labelTop, labelW, lineH), Theme::Fonts::body(), Theme::ink2, label});
    // Measured from where the change ended up, so times can still stand beside a change that has
    // moved to the second line.
    const bool timesBeside = labelLeft + labelW + reportLineSpacing + timesW <= width;
    const int top = timesBeside ? labelTop : labelTop + lineH;
    laid.runs.push_back({QRect(timesBeside ? width - timesW : indent, top, timesW, lineH), Theme::Fonts::microMono(),
                         Theme::ink3, times});
    laid.height = top + lineH;
    return laid;
}

ReportLaid lay(const ReportLine& line, int width)
{
    switch (line.kind) {
        case ReportLine::Kind::slow: return laySlow(line, width);
        case ReportLine::Kind::cause: return layCause(line, width);
        case ReportLine::Kind::change: return layChange(line, width);
        case ReportLine::Kind::tip:
        case ReportLine::Kind::note: break;
    }
    // Tips and notes get a height and no runs, because paintLine() draws their wrapped text
    // itself.
    ReportLaid laid;
    laid.height = wrappedHeight(line.title, width);
    return laid;
}

void paintBar(QPainter& p, const QRectF& track, const std::vector<std::pair<double, Theme::Color>>& segments,
              double scale)
{
    // The clip rounds the bar's ends and also cuts off what the 2 px minimum may push past the
    // track. At a scale of 0.05, 1000 seconds take 50 px, while 10 seconds would take 0.5 and are
    // widened to 2.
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

// `laid` must come from lay() at this rectangle's width: texts at the right edge were placed for
// that width, while the bars take theirs from `r`.
void paintLaid(QPainter& p, const QRect& r, const ReportLine& line, const ReportLaid& laid)
{
    p.save();
    p.translate(r.topLeft());
    for (const ReportDot& d : laid.dots) {
        p.setPen(Qt::NoPen);
        p.setBrush(d.color());
        p.drawEllipse(d.box);
    }
    if (laid.pill) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::panel2());
        p.drawRoundedRect(*laid.pill, 5, 5);
        p.setFont(Theme::Fonts::micro());
        p.setPen(Theme::ink2());
        p.drawText(laid.pill->adjusted(6, 1.5, -6, -1.5), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip,
                   laid.pillText);
    }
    if (laid.glyph) Glyph::paint(p, line.symbol, *laid.glyph, Theme::ink2());
    for (const ReportRun& run : laid.runs) {
        p.setFont(run.font);
        p.setPen(run.color());
        p.drawText(run.box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, run.text);
    }
    // The seconds decide whether the bar is drawn, but the texts decided whether laySlow() made
    // room for it, so a line with slow time needs its text filled in too. Without a longest time
    // the scale is 0 and each nonzero segment gets its minimum.
    if (line.kind == ReportLine::Kind::slow && line.problem + line.strain > 0) {
        const QRectF track(0, laid.barTop, r.width(), reportBarHeight);
        paintBar(
            p, track,
            {{line.problem, Theme::healthColor(Health::problem)}, {line.strain, Theme::healthColor(Health::strain)}},
            line.longest > 0 ? track.width() / line.longest : 0);
    }
    if (line.kind == ReportLine::Kind::cause) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::healthColor(Health::problem)());
        // The share is a fraction of the full width: 0.25 of 200 gives a bar of 50, with no
        // minimum as in the slow bar.
        p.drawRoundedRect(QRectF(0, laid.barTop, r.width() * line.share, reportBarHeight), 3, 3);
    }
    p.restore();
}

}  // namespace

ReportRowDelegate::ReportRowDelegate(int gap, QObject* parent) : QStyledItemDelegate(parent), gap_(gap) {}

int ReportRowDelegate::height(const ReportLine& line, int width) { return lay(line, width).height; }

namespace {

// A line's item holds its half of each gap beside it, or at the list's ends
// the room its band takes, so the band (and the ring round it) is drawn
// within the item and repainted with it.
int reportTop(int row, int gap) { return row > 0 ? gap - gap / 2 : ReportRowDelegate::reach; }
// An odd gap loses no pixel between the halves: 9 is split into 4 below one line and 5 above the
// next. A single line is both first and last and gets `reach` on both sides.
int reportBottom(int row, int rows, int gap) { return row + 1 < rows ? gap / 2 : ReportRowDelegate::reach; }

}  // namespace

int ReportRowDelegate::itemHeight(const ReportLine& line, int row, int rows, int width) const
{
    return height(line, std::max(0, width - 2 * inset)) + reportTop(row, gap_) + reportBottom(row, rows, gap_);
}

QRect ReportRowDelegate::contentRect(const QRect& item, int row, int rows) const
{
    return item.adjusted(inset, reportTop(row, gap_), -inset, -reportBottom(row, rows, gap_));
}

QRect ReportRowDelegate::bandRect(const QRect& item, int row, int rows) const
{
    // The band takes no more than the line's own part of the gap, so neighbouring bands can't
    // overlap. With a gap of 12 the parts are 6 and 4 of each is used, leaving 4 clear between
    // bands; with a gap of 8 the bands meet.
    const int above = std::min(reach, reportTop(row, gap_)), below = std::min(reach, reportBottom(row, rows, gap_));
    return contentRect(item, row, rows).adjusted(-inset, -above, inset, below);
}

void ReportRowDelegate::paintLine(QPainter& p, const QRect& r, const ReportLine& line)
{
    if (line.kind == ReportLine::Kind::tip || line.kind == ReportLine::Kind::note) {
        p.setFont(Theme::Fonts::body());
        p.setPen(Theme::ink2());
        // Font and wrapping have to match wrappedHeight(), or the text breaks into another number
        // of lines than the item has room for.
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromStdString(line.title));
        return;
    }
    paintLaid(p, r, line, lay(line, r.width()));
}

void ReportRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked: the view has to show a ReportLinesModel directly, with no proxy model
    // between.
    const auto* model = static_cast<const ReportLinesModel*>(index.model());
    const int rows = model->rowCount();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF band(bandRect(option.rect, index.row(), rows));
    // The band goes under the text, and a selected line under the pointer shows only the
    // selection.
    if (option.state & QStyle::State_Selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::accentDim());
        painter->drawRoundedRect(band, 5, 5);
    } else if (option.state & QStyle::State_MouseOver) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::ink.withOpacity(0.07));
        painter->drawRoundedRect(band, 5, 5);
    }
    paintLine(*painter, contentRect(option.rect, index.row(), rows), model->row(index.row()));
    painter->restore();
}

QSize ReportRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // Uses the width from setWidth() and not the option's, so the view must set it before asking
    // and lay out again after changing it. The row count matters too: at a gap of 12 the last line
    // has 4 below it, but 6 once another line follows.
    const auto* model = static_cast<const ReportLinesModel*>(index.model());
    return {width_, itemHeight(model->row(index.row()), index.row(), model->rowCount(), width_)};
}

}  // namespace lumetry

#include "moc_ReportRowDelegate.cpp"
