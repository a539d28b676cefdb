/*
 * Lays out and paints one slow period per row. place() works out every box from the line, the
 * width and the columns, relative to the row's top left; height() and sizeHint() take only the
 * total from it, while paintLine() draws into the boxes. Because both sides use the same function,
 * a row is painted as it was measured, provided setWidth() and setColumns() match what the view
 * shows.
 */
#include "app/history/SlowRowDelegate.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "app/kit/Badge.h"
#include "app/kit/Hairline.h"
#include "app/kit/TextMeasure.h"
#include "app/kit/Theme.h"

namespace lumetry {
namespace {

constexpr int whenSpacing = 8, whenLineSpacing = 4, topSpacing = 6, stackSpacing = 4, dotSize = 7, dotTop = 5;
constexpr const char* stillHappeningText = "Still happening";
constexpr const char* noSingleAppText = "No single app";

// The time range and its badge within `width` from `at`: side by side when
// both fit, else the range wraps and the badge goes under it. Returns the height.
int placeWhen(const SlowLine& line, QPoint at, int width, SlowRowDelegate::Parts& parts)
{
    const QFont body = Theme::Fonts::body();
    // The extra pixel keeps a range that just fits from wrapping when it is drawn.
    const int textW = TextMeasure::width(body, line.texts.when) + 1;
    const QSize badge = line.texts.stillHappening ? Badge::size(stillHappeningText, true, false) : QSize();
    const int bodyH = TextMeasure::lineHeight(body);
    // With a 150 px range and a 90 px badge, side by side needs 150 + 8 + 90 = 248 px; at 247 the
    // badge goes below. Without a badge only the range itself has to fit.
    if (textW + (line.texts.stillHappening ? whenSpacing + badge.width() : 0) <= width) {
        const int lineH = std::max(bodyH, badge.height());
        // The lower of the two is centred on the line, so range and badge share a middle.
        parts.when = QRect(at.x(), at.y() + (lineH - bodyH) / 2, textW, bodyH);
        if (line.texts.stillHappening)
            parts.badge = QRect(QPoint(at.x() + textW + whenSpacing, at.y() + (lineH - badge.height()) / 2), badge);
        return lineH;
    }
    // At least one pixel, since the column can shrink to 0 and the text still needs a width to
    // wrap in.
    const int w = std::max(1, std::min(textW, width));
    // The box is made far taller than any range needs, so only the width limits the wrapping and
    // the height that comes back is that of the wrapped text.
    const int h = QFontMetrics(body)
                      .boundingRect(QRect(0, 0, w, 1 << 20), Qt::TextWordWrap, QString::fromStdString(line.texts.when))
                      .height();
    parts.when = QRect(at.x(), at.y(), w, h);
    if (!line.texts.stillHappening) return h;
    // A badge wider than the column is narrowed to it, which keeps it out of the next column.
    parts.badge =
        QRect(QPoint(at.x(), at.y() + h + whenLineSpacing), QSize(std::min(badge.width(), width), badge.height()));
    return h + whenLineSpacing + badge.height();
}

// The top app's name, cut to fit, and its value at its natural width at the right end.
int placeTop(const SlowLine& line, QPoint at, int width, SlowRowDelegate::Parts& parts)
{
    const int bodyH = TextMeasure::lineHeight(Theme::Fonts::body());
    // Without a value the name gets the full width. The same box also carries the "No single app"
    // text.
    if (!line.texts.topValue || !line.texts.topApp) {
        parts.topName = QRect(at.x(), at.y(), width, bodyH);
        return bodyH;
    }
    const int valueW = TextMeasure::width(Theme::Fonts::microMono(), *line.texts.topValue);
    const int lineH = std::max(bodyH, TextMeasure::lineHeight(Theme::Fonts::microMono()));
    // In a 170 px column a 50 px value leaves the name 170 - 50 - 6 = 114 px. When nothing is left
    // the box is empty and the name isn't drawn.
    const int nameW = std::max(0, width - valueW - topSpacing);
    parts.topName = QRect(at.x(), at.y(), nameW, lineH);
    parts.topValue = QRect(at.x() + width - valueW, at.y(), valueW, lineH);
    return lineH;
}

}  // namespace

SlowRowDelegate::SlowRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

SlowRowDelegate::Parts SlowRowDelegate::place(const SlowLine& line, int width, SlowColumns columns)
{
    Parts parts;
    const int bodyH = TextMeasure::lineHeight(Theme::Fonts::body()),
              monoH = TextMeasure::lineHeight(Theme::Fonts::metaMono());
    parts.dot = QRect(padX, padY + dotTop, dotSize, dotSize);
    const int x = padX + dotWidth + spacing;
    // Counted from below the top padding, unlike `y` in the stacked layout, which counts from the
    // row's top.
    int tallest = dotTop + dotSize;
    if (columns == SlowColumns::stacked) {
        // The dot beside a column of: type and how long, the time range, the top app.
        const int column = std::max(0, width - x - padX);
        // The duration takes its natural width first and the type gets what remains, so in a
        // narrow row the type is the one cut.
        const int lastedW = std::min(column, TextMeasure::width(Theme::Fonts::metaMono(), line.texts.lasted) + 1);
        const int firstH = std::max(bodyH, monoH);
        parts.type = QRect(x, padY, std::max(0, column - lastedW - spacing), firstH);
        parts.lasted = QRect(x + column - lastedW, padY, lastedW, firstH);
        int y = padY + firstH + stackSpacing;
        y += placeWhen(line, QPoint(x, y), column, parts) + stackSpacing;
        y += placeTop(line, QPoint(x, y), column, parts);
        // `y` already includes the top padding, so it is added to the dot's bottom before the two
        // are compared; the bottom padding follows.
        parts.height = std::max(y, padY + tallest) + padY;
        return parts;
    }
    const bool worst = columns == SlowColumns::wide;
    const int topW = columns == SlowColumns::compact ? compactTopAppWidth : topAppWidth;
    const int fixed = dotWidth + typeWidth + lastedWidth + (worst ? worstWidth : 0) + topW;
    // The time range takes whatever the fixed columns leave. Wide at 800 px: 800 - 32 - 542 - 5 ×
    // 12 = 166. Without the worst reading there is one gap fewer; compact at 500 px: 500 - 32 -
    // 318 - 4 × 12 = 102.
    const int whenW = std::max(0, width - 2 * padX - fixed - spacing * (worst ? 5 : 4));
    parts.type = QRect(x, padY, typeWidth, bodyH);
    const int whenX = x + typeWidth + spacing;
    // A wrapped range, or a badge under it, can make this the tallest column and so set the row's
    // height.
    tallest = std::max({tallest, bodyH, placeWhen(line, QPoint(whenX, padY), whenW, parts)});
    int at = whenX + whenW + spacing;
    parts.lasted = QRect(at, padY, lastedWidth, monoH);
    at += lastedWidth + spacing;
    tallest = std::max(tallest, monoH);
    if (worst) {
        parts.worst = QRect(at, padY, worstWidth, monoH);
        at += worstWidth + spacing;
    }
    tallest = std::max(tallest, placeTop(line, QPoint(at, padY), topW, parts));
    parts.height = tallest + 2 * padY;
    return parts;
}

void SlowRowDelegate::paintLine(QPainter& p, const QRect& r, const SlowLine& line, SlowColumns columns, bool hovered,
                                bool selected)
{
    // Both fills can apply: a selected row under the mouse gets the selection colour over the
    // hover one.
    if (hovered) p.fillRect(r, Theme::ink.withOpacity(0.07));
    if (selected) p.fillRect(r, Theme::accentDim());
    Hairline::paint(p, r, Hairline::top);
    const Parts parts = place(line, r.width(), columns);
    const QPoint at = r.topLeft();
    const HistoryScreenText::SlowRow& t = line.texts;
    const QFont body = Theme::Fonts::body(), mono = Theme::Fonts::metaMono();
    auto text = [&](const QRect& box, const QFont& font, const Theme::Color& color, const std::string& value,
                    Qt::Alignment alignment, int flags = 0) {
        // Columns the layout leaves out keep their default empty box, so the calls below need no
        // check of the layout.
        if (box.isEmpty()) return;
        p.setFont(font);
        p.setPen(color());
        const QRect placed = box.translated(at);
        // Wrapped texts and those never cut are drawn whole; the others get a
        // pixel of slack, as widths are whole pixels and advances are not.
        const QString shown =
            flags & (Qt::TextWordWrap | Qt::TextDontClip)
                ? QString::fromStdString(value)
                : QFontMetrics(font).elidedText(QString::fromStdString(value), Qt::ElideRight, box.width() + 1);
        p.drawText(placed, int(alignment) | flags, shown);
    };

    p.setPen(Qt::NoPen);
    p.setBrush(Theme::coral());
    p.drawEllipse(QRectF(parts.dot.translated(at)));
    text(parts.type, body, Theme::ink, t.type, Qt::AlignLeft | Qt::AlignVCenter);
    text(parts.when, body, Theme::ink, t.when, Qt::AlignLeft | Qt::AlignTop, Qt::TextWordWrap);
    if (!parts.badge.isEmpty())
        Badge::paint(p, QRectF(parts.badge.translated(at)), stillHappeningText, Theme::coral, Theme::coralDim, true,
                     false);
    text(parts.lasted, mono, Theme::ink2, t.lasted, Qt::AlignRight | Qt::AlignTop);
    text(parts.worst, mono, Theme::ink2, t.worst, Qt::AlignLeft | Qt::AlignVCenter);
    if (t.topApp) {
        text(parts.topName, body, Theme::ink, *t.topApp, Qt::AlignLeft | Qt::AlignVCenter);
        // Never shortened: place() gave the value its natural width at the name's expense.
        if (t.topValue)
            text(parts.topValue, Theme::Fonts::microMono(), Theme::ink2, *t.topValue, Qt::AlignLeft | Qt::AlignVCenter,
                 Qt::TextDontClip);
    } else {
        text(parts.topName, body, Theme::ink3, noSingleAppText, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void SlowRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Needs an index straight from a SlowPeriodsModel; through a proxy model this cast would be
    // wrong.
    const auto* model = static_cast<const SlowPeriodsModel*>(index.model());
    // paintLine() changes pen, brush and font, which must not carry over to whatever the view
    // paints next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintLine(*painter, option.rect, model->row(index.row()), columns_, option.state & QStyle::State_MouseOver,
              option.state & QStyle::State_Selected);
    painter->restore();
}

QSize SlowRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto* model = static_cast<const SlowPeriodsModel*>(index.model());
    // Until setWidth() is called the width is 0, and the height is that of a fully squeezed row.
    return {width_, height(model->row(index.row()), width_, columns_)};
}

}  // namespace lumetry

#include "moc_SlowRowDelegate.cpp"
