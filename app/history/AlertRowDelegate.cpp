/*
 * Measures and paints the rows of the alerts list, which are either day captions or alerts laid
 * out in columns. Measuring and painting are separate passes that share the column arithmetic, the
 * fonts and the helper heights, so a change to a gap or font in one has to be made in the other or
 * text is cut off or overlaps. The view asks sizeHint first, which wraps the message at the stored
 * width, and paint later wraps it at the width of the row it is given. Compact rows drop the
 * duration column and put the duration under the status.
 */
#include "app/history/AlertRowDelegate.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "app/kit/Badge.h"
#include "app/kit/Hairline.h"
#include "app/kit/MicroLabel.h"
#include "app/kit/Theme.h"

namespace lumetry {
namespace {

// Pixel sizes used by both the measuring and the painting code.
constexpr int alertPadX = 16, alertPadY = 11, alertSpacing = 12, dayPadY = 8;
constexpr int dotWidth = 8, timeWidth = 70, lastedWidth = 84;
constexpr const char* stillHappening = "Still happening";

// Demi-bold text runs wider, so a message has to be measured in the same weight it is painted in.
QFont weighted(QFont font, bool unread)
{
    font.setWeight(unread ? QFont::DemiBold : QFont::Normal);
    return font;
}

// The height of one line of text as a label lays it out, which can be a pixel
// more than the font's rounded height.
int textHeight(const QFont& font)
{
    // The rectangle is far larger than the text, so nothing wraps, and the sample has both a tall
    // letter and a descender.
    return QFontMetrics(font).boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft, QStringLiteral("Ag")).height();
}

// Where each column of an alert starts and how wide it is, from the left of the row.
struct Columns {
    int dot, time, type, typeWidth, what, whatWidth, lasted, status, statusWidth;
};

// At width 900 in the full layout the fixed columns take 416, the gaps 60 and the padding 32,
// which leaves 392 for the message. It starts at 234, the duration at 638 and the status at 734,
// ending at 884, one padding short of the edge.
Columns columns(int width, bool compact)
{
    Columns c{};
    c.typeWidth = compact ? 88 : 104;
    c.statusWidth = compact ? 120 : 150;
    const int fixed = dotWidth + timeWidth + c.typeWidth + c.statusWidth + (compact ? 0 : lastedWidth);
    // Six columns have five gaps; the compact layout has one column and one gap fewer.
    const int gaps = alertSpacing * (compact ? 4 : 5);
    // The message takes what is left. Below 508 pixels in the full layout, or 366 in the compact
    // one, that would be negative, so it stops at zero and the later columns run past the row's
    // right padding.
    c.whatWidth = std::max(0, width - 2 * alertPadX - fixed - gaps);
    c.dot = alertPadX;
    c.time = c.dot + dotWidth + alertSpacing;
    c.type = c.time + timeWidth + alertSpacing;
    c.what = c.type + c.typeWidth + alertSpacing;
    c.lasted = c.what + c.whatWidth + alertSpacing;
    // Without a duration column the status starts where that column would have been.
    c.status = compact ? c.lasted : c.lasted + lastedWidth + alertSpacing;
    return c;
}

// The width is raised to at least 1 because the message column can shrink to zero. The result
// depends on the unread flag through the font, so marking an alert read can change its row's
// height.
int messageHeight(const AlertLine& line, int width)
{
    const QFontMetrics m(weighted(Theme::Fonts::body(), line.unread));
    return m
        .boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap,
                      QString::fromStdString(line.texts.message))
        .height();
}

// Name and value share one line in two fonts, so the taller font sets its height.
int causeHeight() { return std::max(textHeight(Theme::Fonts::micro()), textHeight(Theme::Fonts::microMono())); }

int dayHeight() { return textHeight(MicroLabel::captionFont()) + 2 * dayPadY; }

// Uses the caption font and vertical padding that dayHeight adds up, so the inner rectangle is
// exactly one caption line high.
void paintDay(QPainter& p, const QRect& r, const AlertLine& line)
{
    // The panel colour at half its opacity, resolved at paint so it follows the appearance.
    constexpr Theme::Color fill{Theme::panel.dark, Theme::panel.light, Theme::panel.darkAlpha * 0.5,
                                Theme::panel.lightAlpha * 0.5};
    p.fillRect(r, fill());
    Hairline::paint(p, r, Hairline::top);
    const QFont font = MicroLabel::captionFont();
    p.setFont(font);
    p.setPen(Theme::ink3());
    const QRect inner = r.adjusted(alertPadX, dayPadY, -alertPadX, -dayPadY);
    p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(font).elidedText(MicroLabel::caption(QString::fromStdString(line.day)), Qt::ElideRight,
                                             inner.width()));
}

}  // namespace

AlertRowDelegate::AlertRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// The row is as tall as its tallest column plus the padding. If the message takes 34 pixels, the
// cause 14 and the other columns less than 50, the row is 34 + 2 + 14 + 22 = 72 high.
int AlertRowDelegate::height(const AlertLine& line, int width, bool compact)
{
    if (line.kind == AlertLine::Kind::day) return dayHeight();
    const Columns c = columns(width, compact);
    const int body = textHeight(Theme::Fonts::body());
    int what = messageHeight(line, c.whatWidth);
    if (line.texts.causeName) what += 2 + causeHeight();
    // An alert that has ended shows a line of text; otherwise the badge is measured with the same
    // arguments paintLine uses.
    int status = line.texts.ended ? body : Badge::size(stillHappening, true, false).height();
    if (compact) status += 3 + textHeight(Theme::Fonts::microMono());
    // The first entry is the lower edge of the unread dot, which is drawn 5 pixels below the top
    // padding.
    int tallest = std::max({5 + dotWidth, body, what, status});
    if (!compact) tallest = std::max(tallest, textHeight(Theme::Fonts::metaMono()));
    return tallest + 2 * alertPadY;
}

// Paints the backgrounds first and the hairline after them, so neither fill covers the line. The
// columns then go from left to right, with the same gaps that height counted.
void AlertRowDelegate::paintLine(QPainter& p, const QRect& r, const AlertLine& line, bool compact, bool hovered,
                                 bool selected)
{
    if (line.kind == AlertLine::Kind::day) return paintDay(p, r, line);
    if (hovered) p.fillRect(r, Theme::ink.withOpacity(0.07));
    if (selected) p.fillRect(r, Theme::accentDim());
    Hairline::paint(p, r, Hairline::top);

    const AlertRowText::Texts& t = line.texts;
    const Columns c = columns(r.width(), compact);
    const int x = r.left(), top = r.top() + alertPadY;
    const QColor strong = (line.unread ? Theme::ink : Theme::ink2)();
    const QFont body = Theme::Fonts::body();
    const QFontMetrics bm(body);

    p.setPen(Qt::NoPen);
    // A read alert leaves this column empty, and the other columns keep their places.
    if (line.unread) {
        p.setBrush(Theme::accent());
        p.drawEllipse(QRectF(x + c.dot, top + 5, dotWidth, dotWidth));
    }

    // The time is cut using the metrics of its own weight, since the regular font would
    // underestimate an unread one.
    const QFont time = weighted(body, line.unread);
    p.setFont(time);
    p.setPen(strong);
    p.drawText(QRect(x + c.time, top, timeWidth, bm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(time).elidedText(QString::fromStdString(t.time), Qt::ElideRight, timeWidth));

    // The type: the problem dot, then the resource.
    constexpr double typeDot = 7;
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::coral());
    p.drawEllipse(QRectF(x + c.type, top + (bm.height() - typeDot) / 2.0, typeDot, typeDot));
    // The dot and its gap take 13 pixels, which leaves 91 for the text in the full layout and 75
    // in the compact one.
    const int typeText = int(std::ceil(typeDot)) + 6;
    p.setFont(body);
    p.setPen(strong);
    p.drawText(QRect(x + c.type + typeText, top, c.typeWidth - typeText, bm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               bm.elidedText(QString::fromStdString(t.type), Qt::ElideRight, c.typeWidth - typeText));

    // What happened: the message wraps; the cause's name is cut, its value never.
    const QFont message = weighted(body, line.unread);
    // The same call height makes, so the cause line lands right below the last wrapped line.
    const int messageH = messageHeight(line, c.whatWidth);
    p.setFont(message);
    p.drawText(QRect(x + c.what, top, c.whatWidth, messageH), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QString::fromStdString(t.message));
    if (t.causeName) {
        const int causeTop = top + messageH + 2, causeH = causeHeight();
        const QFont nameFont = Theme::Fonts::micro(), value = Theme::Fonts::microMono();
        const QFontMetrics nm(nameFont), vm(value);
        const int valueWidth = t.causeValue ? vm.horizontalAdvance(QString::fromStdString(*t.causeValue)) : 0;
        // The value claims its width first and the name gets the rest: with 234 pixels and a value
        // of 50, the name may use 178. A value wider than the column leaves the name no room.
        const int room = std::max(0, c.whatWidth - (t.causeValue ? valueWidth + 6 : 0));
        const QString name = nm.elidedText(QString::fromStdString(*t.causeName), Qt::ElideRight, room);
        // The name's real width, so the value follows 6 pixels after a short name and isn't pushed
        // to the column's end.
        const int nameWidth = std::min(room, nm.horizontalAdvance(name));
        p.setPen(Theme::ink2());
        p.setFont(nameFont);
        p.drawText(QRect(x + c.what, causeTop, nameWidth, causeH), Qt::AlignLeft | Qt::AlignVCenter, name);
        if (t.causeValue) {
            p.setFont(value);
            p.drawText(QRect(x + c.what + nameWidth + 6, causeTop, valueWidth, causeH),
                       Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(*t.causeValue));
        }
    }

    if (!compact) {
        const QFont mono = Theme::Fonts::metaMono();
        p.setFont(mono);
        p.setPen(Theme::ink2());
        p.drawText(QRect(x + c.lasted, top, lastedWidth, textHeight(mono)), Qt::AlignRight | Qt::AlignTop,
                   QString::fromStdString(t.lasted));
    }

    // Follows the lower edge of whichever status is drawn, text or badge, so that the compact
    // duration can go beneath it.
    int statusBottom = top;
    if (t.ended) {
        p.setFont(body);
        p.setPen(Theme::ink2());
        p.drawText(QRect(x + c.status, top, c.statusWidth, bm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   bm.elidedText(QString::fromStdString(*t.ended), Qt::ElideRight, c.statusWidth));
        statusBottom += bm.height();
    } else {
        const QSize badge = Badge::size(stillHappening, true, false);
        Badge::paint(p, QRectF(x + c.status, top, badge.width(), badge.height()), stillHappening, Theme::coral,
                     Theme::coralDim, true, false);
        statusBottom += badge.height();
    }
    // The 3-pixel gap and this font match what height adds for a compact row.
    if (compact) {
        const QFont value = Theme::Fonts::microMono();
        p.setFont(value);
        p.setPen(Theme::ink3());
        p.drawText(QRect(x + c.status, statusBottom + 3, c.statusWidth, textHeight(value)),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(t.lasted));
    }
}

void AlertRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked, so the view's model has to be an AlertsListModel itself; a proxy
    // model in between would break it. The same holds in sizeHint.
    const auto* model = static_cast<const AlertsListModel*>(index.model());
    const AlertLine& line = model->row(index.row());
    // Pen, brush, font and the antialiasing hint are changed while painting, so the view's painter
    // is put back as it was.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintLine(*painter, option.rect, line, compact_, option.state & QStyle::State_MouseOver,
              option.state & QStyle::State_Selected);
    painter->restore();
}

// Takes the width from width_ and not from the option, so width_ has to match the width the rows
// are painted at. Otherwise the message wraps differently and the height no longer fits it.
QSize AlertRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto* model = static_cast<const AlertsListModel*>(index.model());
    return {width_, height(model->row(index.row()), width_, compact_)};
}

}  // namespace lumetry

#include "moc_AlertRowDelegate.cpp"
