/*
 * Draws the Monitor list's rows and tells the view how tall each one is. paint and sizeHint take
 * the MonitorRow from the index's model with an unchecked cast, so the delegate may only serve a
 * view whose model is a MonitorListModel itself, not a proxy around one. paint looks up the icon
 * and hands over to the static paintRow, which passes headers on to paintHeader. Heights and
 * painted positions are worked out separately from the same fonts and paddings, so a change to one
 * needs the same change in the other.
 */
#include "app/monitor/MonitorRowDelegate.h"

#include <QFontMetrics>
#include <QPainter>

#include "app/kit/AppIcon.h"
#include "app/kit/AppIconIdentity.h"
#include "app/kit/Hairline.h"
#include "app/kit/MicroLabel.h"
#include "app/kit/Theme.h"
#include "app/monitor/MonitorText.h"

namespace lumetry {
namespace {

constexpr int rowPadX = 16, rowPadY = 9, rowIcon = 28, rowGap = 12;

int appHeight()
{
    // The 1 is the gap between title and detail line; paintRow counts the same 1 when it centres
    // the two lines.
    const int text =
        QFontMetrics(Theme::Fonts::rowTitle()).height() + 1 + QFontMetrics(Theme::Fonts::metaMono()).height();
    // The taller of icon and text decides: text 33 high gives 33 + 18 = 51, text 24 high gives way
    // to the icon, 28 + 18 = 46.
    return std::max(rowIcon, text) + 2 * rowPadY;
}

// The amber "running 2 days" tag after a long-running tool's name.
int paintTag(QPainter& p, const QString& text, int x, int centreY)
{
    const QFont f = Theme::Fonts::micro();
    const QFontMetrics m(f);
    // Text 60 wide and 13 high gives a box of 72 by 16 that starts 8 above centreY. paintRow
    // reserves the same 12 of padding before it shortens the name, so the two must change
    // together.
    const QRectF box(x, centreY - (m.height() + 3) / 2.0, m.horizontalAdvance(text) + 12, m.height() + 3);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::amberDim());
    p.drawRoundedRect(box, 5, 5);
    p.setFont(f);
    p.setPen(Theme::amber());
    p.drawText(box, Qt::AlignCenter, text);
    return int(box.width());
}

}  // namespace

MonitorRowDelegate::MonitorRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void MonitorRowDelegate::setIconSource(std::function<std::optional<QImage>(const QString&)> icons)
{
    // An empty function is allowed: paint tests for it and the rows then show monograms.
    icons_ = std::move(icons);
}

int MonitorRowDelegate::height(MonitorRow::Kind kind)
{
    switch (kind) {
        case MonitorRow::Kind::header:
            // Caption and trailing text share the line, so the taller of their fonts sets the
            // height.
            return std::max(QFontMetrics(MicroLabel::captionFont()).height(),
                            QFontMetrics(Theme::Fonts::metaMono()).height()) +
                   12;
        case MonitorRow::Kind::app:
        case MonitorRow::Kind::remainder: return appHeight();
        // The 32 is the 16 above and 16 below that paintRow takes off again before it draws this
        // line.
        case MonitorRow::Kind::noMatch: return QFontMetrics(Theme::Fonts::body()).height() + 32;
    }
    return appHeight();
}

void MonitorRowDelegate::paintHeader(QPainter& p, const QRect& r, const MonitorRow& row)
{
    p.fillRect(r, Theme::bar());
    Hairline::paint(p, r, Hairline::top | Hairline::bottom);
    const QRect inner = r.adjusted(rowPadX, 0, -rowPadX, 0);
    const QFont mono = Theme::Fonts::metaMono();
    // The trailing text is measured first because it is drawn whole; the title gets what it
    // leaves.
    const int trailingWidth = QFontMetrics(mono).horizontalAdvance(QString::fromStdString(row.trailing));
    p.setFont(mono);
    p.setPen(Theme::ink2());
    p.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(row.trailing));
    const QFont caption = MicroLabel::captionFont();
    p.setFont(caption);
    p.setPen(Theme::ink3());
    // In a row 300 wide the inner box is 268; a trailing text of 60 and the gap of 8 leave 200 for
    // the title, which is elided to that.
    const QRect titleBox = inner.adjusted(0, 0, -trailingWidth - 8, 0);
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(caption).elidedText(MicroLabel::caption(QString::fromStdString(row.title)), Qt::ElideRight,
                                                titleBox.width()));
}

void MonitorRowDelegate::paintRow(QPainter& p, const QRect& r, const MonitorRow& row, bool hovered,
                                  const std::optional<QImage>& image)
{
    // Headers and the no-match line return early, so everything below deals with an app or the
    // remainder row alone.
    if (row.kind == MonitorRow::Kind::header) return paintHeader(p, r, row);
    if (row.kind == MonitorRow::Kind::noMatch) {
        p.setFont(Theme::Fonts::body());
        p.setPen(Theme::ink2());
        const QRect inner = r.adjusted(16, 16, -16, -16);
        p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(Theme::Fonts::body())
                       .elidedText(QString::fromStdString(row.title), Qt::ElideRight, inner.width()));
        return;
    }
    const bool app = row.kind == MonitorRow::Kind::app;
    if (app && hovered) p.fillRect(r, Theme::ink.withOpacity(0.07));
    // Painted after the hover fill, so the selection lies on top when a row has both. The
    // remainder row gets neither.
    if (app && row.selected) p.fillRect(r, Theme::accentDim());

    const QRect inner = r.adjusted(rowPadX, rowPadY, -rowPadX, -rowPadY);
    // QRect::center() is the index of the middle pixel, hence the added half: a row 47 high from 0
    // has its centre at 23, and the icon runs from 9.5 to 37.5 with 9.5 free on either side.
    const QRectF iconBox(inner.left(), r.center().y() - rowIcon / 2.0 + 0.5, rowIcon, rowIcon);
    if (app && image) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(iconBox, *image);
    } else if (app) {
        // The palette's size goes in because the result indexes the palette directly. The colour
        // hangs on the app's id, so two apps of the same name can differ.
        const auto& tint = Theme::monogramPalette[std::size_t(
            AppIconIdentity::colorIndex(row.app.id, int(Theme::monogramPalette.size())))];
        AppIcon::paint(p, iconBox, QString::fromStdString(MonitorText::monogram(row.app.name)), tint());
    } else {
        AppIcon::paint(p, iconBox, QStringLiteral("K"), Theme::ink3());
    }

    // The value, in the colour of the resource this app leads.
    const QFont vf = Theme::Fonts::bodyMono();
    // The remainder row's title is drawn in the value's place; its name is the fixed text further
    // down.
    const QString value = app ? QString::fromStdString(row.value) : QString::fromStdString(row.title);
    const int valueWidth = QFontMetrics(vf).horizontalAdvance(value);
    p.setFont(vf);
    p.setPen(Theme::healthColor(app ? row.highlight : std::nullopt, Theme::ink)());
    // QRect::right() is one less than the real edge, hence the + 1: an inner box from 16, 268
    // wide, ends at 284, and a value 50 wide starts at 234.
    p.drawText(QRect(inner.right() + 1 - valueWidth, inner.top(), valueWidth, inner.height()),
               Qt::AlignRight | Qt::AlignVCenter, value);

    const int textLeft = inner.left() + rowIcon + rowGap;
    // With that same box and value the text runs from 16 + 28 + 12 = 56 to 284 - 50 - 8 = 226, 170
    // wide. A very wide value leaves 0, not a negative width.
    const int textRight = inner.right() + 1 - valueWidth - 8;
    const int textWidth = std::max(0, textRight - textLeft);
    const QFont titleFont = Theme::Fonts::rowTitle();
    const QFont second = app ? Theme::Fonts::metaMono() : Theme::Fonts::micro();
    const QFontMetrics tm(titleFont), sm(second);
    const int block = tm.height() + 1 + sm.height();
    const int top = r.top() + (r.height() - block) / 2;

    const QString name = app ? QString::fromStdString(row.app.name) : QStringLiteral("Kernel and drivers");
    int tagWidth = 0;
    if (row.longRunning) {
        const QFontMetrics tagMetrics(Theme::Fonts::micro());
        // Room for the tag and the 6 before it is set aside first, so a long name is shortened and
        // the tag keeps clear of the value: of 170, a tag text of 60 takes 78 and leaves the name
        // 92.
        tagWidth = tagMetrics.horizontalAdvance(QString::fromStdString(*row.longRunning)) + 12 + 6;
    }
    const QString shownName = tm.elidedText(name, Qt::ElideRight, std::max(0, textWidth - tagWidth));
    p.setFont(titleFont);
    p.setPen(Theme::ink());
    p.drawText(QRect(textLeft, top, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter, shownName);
    // Placed after the shortened name as drawn, not at the end of the column, so the tag follows
    // the name directly.
    if (row.longRunning)
        paintTag(p, QString::fromStdString(*row.longRunning), textLeft + tm.horizontalAdvance(shownName) + 6,
                 top + tm.height() / 2);

    const QString detail = app ? QString::fromStdString(row.detailLine)
                               : QStringLiteral("Memory Linux keeps for itself and can't move to disk");
    p.setFont(second);
    p.setPen(Theme::ink2());
    // Cutting an app's detail in the middle keeps both its start and its end readable; the
    // remainder's sentence loses its end instead.
    p.drawText(QRect(textLeft, top + tm.height() + 1, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               sm.elidedText(detail, app ? Qt::ElideMiddle : Qt::ElideRight, textWidth));
}

void MonitorRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const MonitorListModel*>(index.model());
    const MonitorRow& row = model->row(index.row());
    std::optional<QImage> image;
    // Asking from here means that only rows being painted ask for their icon. Without an identity
    // or a source the image stays empty and paintRow draws the monogram.
    if (row.kind == MonitorRow::Kind::app && row.app.bundleIdentifier && icons_)
        image = icons_(QString::fromStdString(*row.app.bundleIdentifier));
    // The view uses one painter for row after row, and paintRow changes font, pen, brush and hints
    // without putting them back.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintRow(*painter, option.rect, row, option.state & QStyle::State_MouseOver, image);
    painter->restore();
}

QSize MonitorRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto* model = static_cast<const MonitorListModel*>(index.model());
    const auto kind = model->row(index.row()).kind;
    // The kind's number is the index, so a new kind needs a larger array. 0 means not measured
    // yet, which works because no height is 0.
    int& h = heights_[std::size_t(kind)];
    if (h == 0) h = height(kind);
    return {0, h};
}

}  // namespace lumetry

#include "moc_MonitorRowDelegate.cpp"
