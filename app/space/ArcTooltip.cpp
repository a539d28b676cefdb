/*
 * Turns a sunburst arc into the texts of a tooltip card, sizes the card to fit them and paints it.
 * content() gathers the strings, setContent() stores them and resizes the widget, and paintEvent()
 * draws the shadow, the card and then the texts. Measuring and drawing share layout(), which runs
 * without a painter for the height and with one for the pixels, so both passes must advance y by
 * the same amounts.
 */
#include "app/space/ArcTooltip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "app/kit/Theme.h"
#include "app/space/SpaceText.h"
#include "app/space/StorageStyle.h"
#include "core/base/Format.h"
#include "core/base/PathParts.h"

namespace lumetry {

namespace {

constexpr int pad = 12;
constexpr int tooltipGap = 5;

// Lays `text` out in `width`, at most `maxLines` lines (the last one elided);
// draws it when a painter is given and returns the height used.
double paragraph(QPainter* painter, const QString& text, const QFont& font, const QColor& color, QPointF at,
                 double width, int maxLines)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    double y = 0;
    int lines = 0;
    QFontMetricsF metrics(font);
    // Each line is kept with its elided replacement; an empty string means the line is drawn as it
    // was laid out. Drawing waits until endLayout() has closed the layout.
    std::vector<std::pair<QTextLine, QString>> drawn;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        ++lines;
        if (lines == maxLines) {
            // The last allowed line takes all the remaining text, not just what wrapped onto it,
            // so the ellipsis appears exactly when something is left over. simplified() turns line
            // breaks in that rest into spaces.
            const QString rest = text.mid(line.textStart());
            line.setPosition(QPointF(0, y));
            drawn.emplace_back(line, metrics.elidedText(rest.simplified(), Qt::ElideRight, width));
            y += line.height();
            break;
        }
        line.setPosition(QPointF(0, y));
        drawn.emplace_back(line, QString());
        y += line.height();
    }
    layout.endLayout();
    if (painter) {
        painter->setPen(color);
        painter->setFont(font);
        for (auto& [line, elided] : drawn) {
            if (elided.isEmpty()) {
                line.draw(painter, at);
            } else {
                // drawText() takes a baseline, hence the ascent; line.draw() above applies the
                // line's own position itself.
                painter->drawText(QPointF(at.x(), at.y() + line.y() + line.ascent()), elided);
            }
        }
    }
    return y;
}

}  // namespace

ArcTooltip::Content ArcTooltip::content(const SunburstArc& arc, const SizeNode* root, const std::string& home, Date now)
{
    // May be null, without a root or when the path isn't found; each case below then falls back to
    // what the arc itself carries.
    const SizeNode* node = root ? root->node(arc.path) : nullptr;
    Content c;
    c.tint = StorageStyle::fill(arc);
    c.path = SpaceText::shown(PathParts::tilde(arc.path, home));
    // For the "other" and "rest" arcs the path is looked up as the folder holding the items, so
    // the share is measured against that node. A "node" arc is the item itself and is measured
    // against its parent instead.
    const auto folderShare = [&]() -> std::optional<QString> {
        if (!node) return std::nullopt;
        return SpaceText::shown(SpaceText::share(arc.bytes, node->bytes) + " of " + node->name);
    };
    switch (arc.kind) {
        case SunburstKind::other:
            c.kind = QStringLiteral("Smaller items");
            c.title = QStringLiteral("Other items");
            c.size = SpaceText::text(Format::disk(arc.bytes));
            c.share = folderShare();
            c.detail = QStringLiteral(
                "Items too thin to draw at this size. Open the folder to see them in the list on the right");
            break;
        case SunburstKind::rest: {
            // The count comes from the folder's node: 1 gives "1 small item", while 0, also used
            // when there is no node, gives "0 small items".
            const std::int64_t count = node ? node->restCount : 0;
            c.kind = QStringLiteral("Small files");
            c.title = QString::number(count) + QStringLiteral(" small ") +
                      (count == 1 ? QStringLiteral("item") : QStringLiteral("items"));
            c.size = SpaceText::text(Format::disk(arc.bytes));
            c.share = folderShare();
            c.detail = QStringLiteral("Files and folders under 1 MB each, too small to draw on their own");
            break;
        }
        case SunburstKind::node: {
            c.kind = node ? SpaceText::text(SpaceText::kind(*node)) : SpaceText::text(std::string(title(arc.category)));
            c.title = node ? SpaceText::displayName(*node) : SpaceText::shown(arc.name);
            c.size = !node            ? SpaceText::text(Format::disk(arc.bytes))
                     : node->isLocked ? QStringLiteral("Locked")
                                      : SpaceText::text(Format::disk(node->bytes));
            const SizeNode* parent = root ? root->node(std::string(PathParts::parent(arc.path))) : nullptr;
            if (parent) {
                c.share = SpaceText::shown(SpaceText::share(arc.bytes, parent->bytes) + " of " +
                                           (parent->path == home ? std::string("Home") : parent->name));
            }
            c.detail = node ? SpaceText::text(SpaceText::explanation(*node, home)) : QString();
            if (node) c.lastUsed = SpaceText::text(SpaceText::lastUsedLine(*node, now));
            if (!arc.isLocked) {
                // Without a node the item is treated like a folder. A locked arc gets no hint, and
                // layout() then leaves out the rule above it too.
                c.hint = (!node || node->isDirectory) ? QStringLiteral("Click to look inside · Right-click to delete")
                                                      : QStringLiteral("Click for details · Right-click to delete");
            }
            break;
        }
    }
    return c;
}

QPoint ArcTooltip::placement(QPointF p, QSize view)
{
    double x = p.x() + 18;
    // Each axis flips on its own to the other side of the pointer when the card would cross the
    // view's edge. If it doesn't fit there either, the result is clamped: a pointer at x = 10 in a
    // narrow view gives -8 - cardWidth, which becomes 0.
    if (p.x() + 18 + cardWidth > view.width()) x = p.x() - 18 - cardWidth;
    double y = p.y() + 18;
    if (p.y() + 18 + assumedHeight > view.height()) y = p.y() - 18 - assumedHeight;
    return QPoint(static_cast<int>(std::max(0.0, x)), static_cast<int>(std::max(0.0, y)));
}

ArcTooltip::ArcTooltip(QWidget* parent) : QWidget(parent)
{
    // Mouse events pass through to what lies beneath, so the card can't interrupt the tracking of
    // the pointer.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedWidth(cardWidth + 24);  // room for the shadow around the card
}

void ArcTooltip::setContent(Content content)
{
    content_ = std::move(content);
    // The content must be stored first, since the height is measured from it.
    resize(width(), heightForWidth(width()));
    update();
}

int ArcTooltip::heightForWidth(int) const { return layout(nullptr) + 24; }

int ArcTooltip::layout(QPainter* p) const
{
    const double inner = cardWidth - 2 * pad;
    const double left = 12 + pad;
    // Both coordinates start inside the 12 px shadow margin plus the card's own padding, so the
    // texts begin at (24, 24).
    double y = 12 + pad;
    QFontMetricsF micro(Theme::Fonts::micro());
    if (p) {
        QPainterPath swatch;
        // The 9 px swatch is centred on the text line; the label starts 15 px in, which leaves 6
        // px between them.
        swatch.addRoundedRect(QRectF(left, y + (micro.height() - 9) / 2, 9, 9), 2, 2);
        p->fillPath(swatch, content_.tint);
        p->setFont(Theme::Fonts::micro());
        p->setPen(Theme::ink2());
        p->drawText(QPointF(left + 15, y + micro.ascent()), content_.kind);
    }
    y += micro.height() + tooltipGap;
    y += paragraph(p, content_.title, Theme::Fonts::rowTitle(), Theme::ink(), {left, y}, inner, 2) + tooltipGap;
    const QFont mono = Theme::Fonts::metaMono();
    QFontMetricsF monoMetrics(mono);
    if (p) {
        p->setFont(mono);
        p->setPen(Theme::ink3());
        p->drawText(QPointF(left, y + monoMetrics.ascent()),
                    monoMetrics.elidedText(content_.path, Qt::ElideMiddle, inner));
    }
    y += monoMetrics.height() + tooltipGap;
    const QFont sizeFont = Theme::Fonts::figure();
    QFontMetricsF sizeMetrics(sizeFont);
    if (p) {
        p->setFont(sizeFont);
        p->setPen(Theme::ink());
        p->drawText(QPointF(left, y + sizeMetrics.ascent()), content_.size);
        if (content_.share) {
            const QFont body = Theme::Fonts::body();
            const double x = left + sizeMetrics.horizontalAdvance(content_.size) + 6;
            p->setFont(body);
            p->setPen(Theme::ink2());
            // The share sits on the size's baseline despite its different font, and is cut to the
            // width left beside the size.
            p->drawText(QPointF(x, y + sizeMetrics.ascent()),
                        QFontMetricsF(body).elidedText(*content_.share, Qt::ElideRight, left + inner - x));
        }
    }
    y += sizeMetrics.height();
    if (!content_.detail.isEmpty()) {
        // Each optional part adds its gap before itself, so an absent one leaves no empty space.
        y += tooltipGap;
        y += paragraph(p, content_.detail, Theme::Fonts::body(), Theme::ink2(), {left, y}, inner, 3);
    }
    if (content_.lastUsed) {
        y += tooltipGap;
        if (p) {
            p->setFont(Theme::Fonts::micro());
            p->setPen(Theme::ink3());
            p->drawText(QPointF(left, y + micro.ascent()), *content_.lastUsed);
        }
        y += micro.height();
    }
    if (content_.hint) {
        y += tooltipGap + 2;
        if (p) p->fillRect(QRectF(left, y, inner, 1), Theme::line());
        // The rule has 7 px of space on either side: 5 + 2 above it, and 2 + 5 below its own 1 px.
        y += 1 + 2 + tooltipGap;
        if (p) {
            p->setFont(Theme::Fonts::micro());
            p->setPen(Theme::ink3());
            p->drawText(QPointF(left, y + micro.ascent()), *content_.hint);
        }
        y += micro.height();
    }
    // Adds the bottom padding and takes off the top shadow margin, giving the card's height alone.
    // If the texts end at y = 150, the card is 150 high and the widget 174; the card then spans 12
    // to 162, with 12 px below the last line.
    return static_cast<int>(std::ceil(y + pad - 12));
}

void ArcTooltip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(12, 12, cardWidth, height() - 24);
    // A soft shadow, 6 down, built from a few widening translucent outlines.
    for (int i = 6; i >= 1; --i) {
        QPainterPath shadow;
        // The widest outline reaches 6 px out and is shifted 6 down, so it just fits the 12 px
        // margin at the bottom.
        shadow.addRoundedRect(card.translated(0, 6).adjusted(-i, -i, i, i), 10 + i, 10 + i);
        // Alpha rises from 2 at i = 6 to 13 at i = 1, and the overlapping fills add up, so the
        // shadow darkens towards the card.
        p.fillPath(shadow, QColor(0, 0, 0, static_cast<int>(0.18 * 255 / 6 * (7 - i) / 3.5)));
    }
    QPainterPath shape;
    shape.addRoundedRect(card, 10, 10);
    p.fillPath(shape, Theme::win());
    p.setPen(QPen(Theme::line2(), 1));
    p.drawPath(shape);
    // Drawn last, over the card's fill; the returned height isn't needed here because setContent()
    // has already sized the widget.
    layout(&p);
}

}  // namespace lumetry
