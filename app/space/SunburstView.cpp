#include "app/space/SunburstView.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <thread>

#include "app/kit/ContextMenu.h"
#include "app/kit/FocusRing.h"
#include "app/kit/Glyph.h"
#include "app/kit/KeyboardInput.h"
#include "app/kit/Theme.h"
#include "app/space/ArcTooltip.h"
#include "app/space/ItemMenu.h"
#include "app/space/SpaceMapModel.h"
#include "app/space/SpaceText.h"
#include "app/space/StorageStyle.h"
#include "core/base/Format.h"
#include "probe/UsableCores.h"

namespace lumetry {
namespace {

// `words` put on lines no wider than `width` in `m`, as many on each as fit;
// a word wider than that has a line of its own.
QStringList greedyLines(const QStringList& words, const QFontMetricsF& m, double width)
{
    QStringList lines;
    for (const QString& word : words) {
        if (!lines.isEmpty() && m.horizontalAdvance(lines.back() + ' ' + word) <= width)
            lines.back() += ' ' + word;
        else
            lines.push_back(word);
    }
    return lines;
}

// `text` broken between its words into the fewest lines no wider than
// `width`, as even as they can be: "Click to / go back", not "Click to go / back".
QStringList wrappedEvenly(const QString& text, const QFontMetricsF& m, double width)
{
    const QStringList words = text.split(' ', Qt::SkipEmptyParts);
    QStringList lines = greedyLines(words, m, width);
    // Each narrower try moves a word down or ends: at most one a word.
    while (lines.size() < words.size()) {
        double widest = 0;
        for (const QString& line : lines) widest = std::max(widest, m.horizontalAdvance(line));
        QStringList narrower = greedyLines(words, m, widest - 0.5);
        if (narrower.size() > lines.size()) break;
        lines = std::move(narrower);
    }
    return lines;
}

// The width the hole gives a run of text whose ink reaches from `top` to
// `bottom`: the circle's width at the edge farther from the centre, kept
// `SunburstView::holeInset` off the rim on either side, and at most `frame`.
double holeRoom(const SunburstGeometry& g, double frame, double top, double bottom)
{
    const double far = std::max(std::abs(top - g.center.y()), std::abs(bottom - g.center.y()));
    const double half = far < g.hole ? std::sqrt(g.hole * g.hole - far * far) : 0.0;
    return std::clamp(2 * (half - SunburstView::holeInset), 0.0, frame);
}

}  // namespace

SunburstView::SunburstView(SpaceMapModel& model, bool compact, QWidget* parent)
    : QWidget(parent), model_(model), compact_(compact)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    tooltipTimer_.setSingleShot(true);
    connect(&tooltipTimer_, &QTimer::timeout, this, [this] {
        tooltipArc_ = pending_;
        placeTooltip();
    });
    if (!compact_) {
        tooltip_ = new ArcTooltip(this);
        tooltip_->hide();
        // The keyboard's menu key works on the selected segment. The overview
        // stands beside the folder list, whose rows the keys already reach.
        setFocusPolicy(Qt::StrongFocus);
    }
    const auto redraw = [this] { update(); };
    connect(&model_, &SpaceMapModel::focusChanged, this, [this] {
        pathsValid_ = false;
        cache_ = QImage();
        update();
    });
    // A card never describes an item that has left the tree.
    connect(&model_, &SpaceMapModel::rootChanged, this, [this] {
        const auto gone = [this](const std::optional<SunburstArc>& arc) {
            return arc && !(model_.root() && model_.root()->node(arc->path));
        };
        if (gone(tooltipArc_) || gone(pending_)) dropTooltip();
    });
    connect(&model_, &SpaceMapModel::hoveredChanged, this, redraw);
    connect(&model_, &SpaceMapModel::inspectedChanged, this, redraw);
    connect(&model_.removal(), &RemovalModel::selectionChanged, this, redraw);
    // The capture starts the view with a pointer and the model's hovered arc.
    hoverPoint_ = model_.captureHoverPoint();
    if (hoverPoint_) tooltipArc_ = model_.hovered();
    placeTooltip();
}

bool SunburstView::tooltipVisible() const { return tooltip_ && tooltip_->isVisible(); }

void SunburstView::layOut()
{
    if (!pathsValid_) {
        const SunburstGeometry g = geometry();
        const auto& arcs = model_.arcs();
        fills_.clear();
        gaps_.clear();
        edges_.assign(SunburstGeometry::rings + 1, QPainterPath());
        gaps_.reserve(arcs.size() * 2);
        // Arcs of one colour: locked, or kind, category and depth.
        const auto key = [](const SunburstArc& a) {
            if (a.isLocked) return -1;
            if (a.kind == SunburstKind::rest) return -2;
            const int ring = std::clamp(a.ring, 1, 5);
            if (a.kind == SunburstKind::other) return -10 - ring;
            return static_cast<int>(a.category) * 10 + ring;
        };
        // The arcs come by ring and angle. Neighbours in a ring are filled as one
        // sector while their colour holds, and their curved edges are drawn as one
        // curve: a few long curves rasterise far faster than hundreds of short ones,
        // and the gap lines cover the seams all the same.
        const auto touches = [](const SunburstArc& a, const SunburstArc& b) {
            return a.ring == b.ring && std::abs(b.startDegrees - a.endDegrees) < 1e-9;
        };
        const auto span = [](const SunburstArc& first, double end) {
            SunburstArc run = first;
            run.endDegrees = end;
            return run;
        };
        const auto addEdges = [&](const SunburstArc& run) {
            const int ring = std::clamp(run.ring, 1, SunburstGeometry::rings);
            for (const int boundary : {ring - 1, ring}) {
                const double radius = g.hole + g.ringWidth * boundary;
                const QRectF box(g.center.x() - radius, g.center.y() - radius, 2 * radius, 2 * radius);
                QPainterPath& edge = edges_[static_cast<std::size_t>(boundary)];
                edge.arcMoveTo(box, 90.0 - run.startDegrees);
                edge.arcTo(box, 90.0 - run.startDegrees, -run.sweepDegrees());
            }
        };
        std::size_t fillFrom = 0, edgeFrom = 0;
        for (std::size_t i = 0; i < arcs.size(); ++i) {
            const SunburstArc& arc = arcs[i];
            const bool joined = i + 1 < arcs.size() && touches(arc, arcs[i + 1]);
            if (!joined || key(arcs[i + 1]) != key(arc)) {
                fills_.emplace_back(arcs[fillFrom], g.sector(span(arcs[fillFrom], arc.endDegrees)));
                fillFrom = i + 1;
            }
            if (!joined) {
                addEdges(span(arcs[edgeFrom], arc.endDegrees));
                edgeFrom = i + 1;
            }
            const double inner = g.hole + g.ringWidth * (arc.ring - 1);
            for (const double degrees : {arc.startDegrees, arc.endDegrees}) {
                const double a = (degrees - 90.0) * M_PI / 180.0;
                const QPointF direction(std::cos(a), std::sin(a));
                gaps_.emplace_back(g.center + direction * inner, g.center + direction * (inner + g.ringWidth));
            }
        }
        pathsValid_ = true;
    }
}

void SunburstView::resizeEvent(QResizeEvent* event)
{
    pathsValid_ = false;
    cache_ = QImage();
    QWidget::resizeEvent(event);
    if (restingOn_) restOn(*restingOn_);
    placeTooltip();
}

void SunburstView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SunburstGeometry g = geometry();
    const auto& arcs = model_.arcs();
    layOut();
    // The fills change with the focus, the size and the appearance only.
    const QRgb inkNow = Theme::win().rgba() ^ Theme::monogramPalette[0]().rgba();
    const qreal ratio = devicePixelRatioF();
    if (cache_.isNull() || cacheInk_ != inkNow || cache_.size() != size() * ratio) {
        cache_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        cache_.setDevicePixelRatio(ratio);
        cache_.fill(Qt::transparent);
        drawRings(cache_, g);
        cacheInk_ = inkNow;
    }
    p.drawImage(QPointF(0, 0), cache_);
    const QColor accent = Theme::accent();
    const auto outline = [&](const std::string& path, double width) {
        for (const SunburstArc& arc : arcs) {
            if (arc.kind == SunburstKind::node && arc.path == path) {
                p.strokePath(g.sector(arc), QPen(accent, width));
                return;
            }
        }
    };
    for (const SizeNode& item : model_.removal().selection().items) outline(item.path, 3);
    if (const auto& hovered = model_.hovered()) p.strokePath(g.sector(*hovered), QPen(accent, 2));
    const SunburstArc* selected = selectedArc();
    if (selected) p.strokePath(g.sector(*selected), QPen(accent, 2));
    drawCentre(p, g);
    // With the keyboard: a ring round the segment the Menu key acts on, or
    // round the whole view while none is selected, as the folder list does.
    if (FocusRing::shown(*this)) {
        if (selected)
            drawSegmentRing(p, g.sector(*selected));
        else
            FocusRing::paint(p, QRectF(rect()), 8);
    }
}

void SunburstView::drawSegmentRing(QPainter& p, const QPainterPath& sector)
{
    // The segment grown on every side, its corners rounded; the ring follows
    // that edge in the accent on a band of the window's colour, so it stands
    // apart from the segment's outline and from its neighbours' colours.
    constexpr double away = 4;
    QPainterPathStroker grow;
    grow.setWidth(2 * away);
    grow.setJoinStyle(Qt::RoundJoin);
    const QPainterPath around = grow.createStroke(sector).united(sector).simplified();
    p.save();
    p.setBrush(Qt::NoBrush);
    p.strokePath(around, QPen(Theme::win(), FocusRing::width + 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.strokePath(around, QPen(Theme::accent(), FocusRing::width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.restore();
}

const SunburstArc* SunburstView::selectedArc() const
{
    const SizeNode* inspected = model_.inspected();
    const SizeNode* focus = model_.focus();
    if (!inspected || (focus && inspected->path == focus->path)) return nullptr;
    for (const SunburstArc& arc : model_.arcs()) {
        if (arc.kind == SunburstKind::node && arc.path == inspected->path) return &arc;
    }
    return nullptr;
}

void SunburstView::drawRings(QImage& image, const SunburstGeometry& g)
{
    const auto& arcs = model_.arcs();
    const qreal ratio = image.devicePixelRatio();
    // The theme is read here, on this thread; the bands only draw.
    std::vector<QColor> colours;
    colours.reserve(fills_.size());
    for (const auto& fill : fills_) colours.push_back(StorageStyle::fill(fill.first));
    const QPen gapPen(Theme::win(), 1.2);

    // Rasterising the rings is most of a first paint, so the halves above and
    // below the centre are drawn side by side, each by its own painter on its
    // own rows, shifted up by its first row. Fills and curves come out the same
    // as drawn at once; a straight line cut by a band's edge would not, and no
    // gap line crosses the centre's row, as they all point at the centre.
    const int middle = static_cast<int>(std::lround(g.center.y() * ratio));
    const bool halves = image.height() >= minimumBandedRows && middle > 0 && middle < image.height() &&
                        (bands_ ? bands_ > 1 : usableCores() > 1);
    const std::vector<int> edges =
        halves ? std::vector<int>{0, middle, image.height()} : std::vector<int>{0, image.height()};
    const std::size_t bands = edges.size() - 1;

    // Each band gets its own copies of the shapes: a shared path caches its
    // outline inside itself as it is drawn, which two threads must not do at once.
    struct Band {
        QImage rows;
        std::vector<QPainterPath> fills;
        std::vector<QLineF> gaps;
        std::vector<QPainterPath> edges;
    };
    std::vector<Band> work(bands);
    for (std::size_t b = 0; b < bands; ++b) {
        Band& band = work[b];
        const int first = edges[b];
        band.rows = QImage(image.bits() + static_cast<qsizetype>(first) * image.bytesPerLine(), image.width(),
                           edges[b + 1] - first, image.bytesPerLine(), image.format());
        band.rows.setDevicePixelRatio(ratio);
        const double dy = -first / ratio;
        band.fills.reserve(fills_.size());
        for (const auto& fill : fills_) band.fills.push_back(fill.second.translated(0, dy));
        band.gaps.reserve(gaps_.size());
        for (const QLineF& gap : gaps_) band.gaps.push_back(gap.translated(0, dy));
        for (const QPainterPath& edge : edges_) band.edges.push_back(edge.translated(0, dy));
    }
    const auto draw = [&](Band& band) {
        QPainter p(&band.rows);
        p.setRenderHint(QPainter::Antialiasing);
        // The sectors are copied onto the empty image rather than blended: with
        // nothing beneath, both give the same pixels (they meet only at seams that
        // the gap lines cover), and blending a translucent colour sends every batch
        // of spans to the painter's worker threads, which costs more than the fill.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (std::size_t i = 0; i < band.fills.size(); ++i) p.fillPath(band.fills[i], colours[i]);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The gaps between segments and rings in the window's colour: a radial line
        // at both ends of every arc, and the curved edges, one call per radius so that
        // the edges two rings share are drawn as one shape.
        p.setPen(gapPen);
        p.setBrush(Qt::NoBrush);
        p.drawLines(band.gaps.data(), static_cast<int>(band.gaps.size()));
        for (const QPainterPath& edge : band.edges) p.drawPath(edge);
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t b = 1; b < bands; ++b) helpers.emplace_back(draw, std::ref(work[b]));
        draw(work[0]);
    }

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (const SunburstArc& arc : arcs) {
        if (arc.isLocked && arc.sweepDegrees() >= 2.0) {
            const QPointF c = g.middle(arc);
            Glyph::paint(p, "lock.fill", QRectF(c.x() - 5, c.y() - 5, 10, 10), Theme::ink2());
        }
    }
}

void SunburstView::drawCentre(QPainter& p, const SunburstGeometry& g)
{
    for (const CentreLine& line : centreLines(g)) {
        p.setFont(line.font);
        p.setPen(line.color);
        p.drawText(line.baseline, line.text);
    }
}

std::vector<SunburstView::CentreLine> SunburstView::centreLines(const SunburstGeometry& g) const
{
    const SizeNode* focus = model_.focus();
    const QString name = focus ? SpaceText::displayName(*focus) : QString();
    const QString size = !focus            ? QString()
                         : focus->isLocked ? QStringLiteral("Locked")
                                           : SpaceText::text(Format::disk(focus->bytes));
    const QFont nameFont = compact_ ? Theme::Fonts::micro() : Theme::Fonts::rowTitle();
    const QFont sizeFont = compact_ ? Theme::Fonts::micro() : Theme::Fonts::metaMono();
    const QFont hintFont = Theme::Fonts::micro();
    const double frame = g.hole * 1.7;
    constexpr double spacing = 2;

    struct Part {
        QString text;
        QFont font;
        QColor color;
        Qt::TextElideMode mode;
    };
    // The lines stacked round the centre. Each is given the width the hole
    // has where its ink reaches farthest from the centre, within the frame:
    // a line above or below the middle has less room than one across it.
    const auto place = [&](const QStringList& hint) {
        std::vector<Part> parts{{name, nameFont, Theme::ink(), Qt::ElideMiddle},
                                {size, sizeFont, Theme::ink2(), Qt::ElideRight}};
        for (const QString& line : hint) parts.push_back({line, hintFont, Theme::ink3(), Qt::ElideRight});
        double y = 0;
        for (const Part& part : parts) y -= QFontMetricsF(part.font).height() / 2;
        y += g.center.y() - spacing * static_cast<double>(parts.size() - 1) / 2;
        std::vector<CentreLine> lines;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const QFontMetricsF m(parts[i].font);
            const double baseline = y + m.ascent();
            const QRectF ink = m.tightBoundingRect(parts[i].text).united(m.tightBoundingRect(QString(QChar(0x2026))));
            const double room = holeRoom(g, frame, baseline + ink.top(), baseline + ink.bottom());
            QFont font = parts[i].font;
            if (i == 1) {
                // The size shrinks down to 0.7 of its size before it is cut,
                // centred on its line.
                const int full = font.pixelSize();
                for (int px = full; px >= static_cast<int>(full * 0.7); --px) {
                    font.setPixelSize(px);
                    if (QFontMetricsF(font).horizontalAdvance(parts[i].text) <= room) break;
                }
            }
            const QFontMetricsF fm(font);
            const QString shown = fm.elidedText(parts[i].text, parts[i].mode, room);
            const double base = y + (m.height() - fm.height()) / 2 + fm.ascent();
            lines.push_back(
                {shown, font, parts[i].color, QPointF(g.center.x() - fm.horizontalAdvance(shown) / 2, base), room});
            y += m.height() + spacing;
        }
        return lines;
    };

    // Below the root, "Click to go back" goes under them on one line where
    // the hole is wide enough, else between its words onto more lines, which
    // makes the stack taller and the rooms narrower, so they are measured
    // again. Where the hole can't hold it whole it is left out, not cut.
    if (compact_ || model_.breadcrumb().size() < 2) return place({});
    const QString hint = QStringLiteral("Click to go back");
    const QFontMetricsF hm(hintFont);
    QStringList hintLines = wrappedEvenly(hint, hm, frame);
    for (;;) {
        std::vector<CentreLine> lines = place(hintLines);
        double narrowest = frame;
        bool fits = true;
        for (qsizetype i = 0; i < hintLines.size(); ++i) {
            const double room = lines[static_cast<std::size_t>(i) + 2].room;
            narrowest = std::min(narrowest, room);
            fits = fits && hm.horizontalAdvance(hintLines[i]) <= room;
        }
        if (fits) return lines;
        QStringList more = wrappedEvenly(hint, hm, narrowest);
        if (more.size() <= hintLines.size()) return place({});
        hintLines = std::move(more);
    }
}

void SunburstView::hoverAt(std::optional<QPointF> point)
{
    restingOn_.reset();  // a real pointer takes over
    if (!point) {
        model_.setHovered(std::nullopt);
        scheduleTooltip(std::nullopt);
        return;
    }
    hoverPoint_ = point;
    const auto hit = geometry().hit(*point, model_.arcs());
    const std::optional<SunburstArc> arc = hit.arc ? std::optional<SunburstArc>(*hit.arc) : std::nullopt;
    const auto id = [](const std::optional<SunburstArc>& a) { return a ? a->id() : std::string(); };
    if (id(arc) != id(menuArc_)) menuArc_ = arc;
    if (id(arc) != id(model_.hovered())) {
        model_.setHovered(arc);
        scheduleTooltip(arc);
    } else if (arc && !tooltipArc_ && !tooltipTimer_.isActive()) {
        scheduleTooltip(arc);  // the card comes back once a menu that took it has gone
    }
    placeTooltip();
}

void SunburstView::scheduleTooltip(std::optional<SunburstArc> arc)
{
    tooltipTimer_.stop();
    if (arc && tooltipArc_) {
        tooltipArc_ = arc;  // a shown card follows from segment to segment at once
        placeTooltip();
        return;
    }
    pending_ = arc;
    tooltipTimer_.start(arc ? showDelayMs : hideDelayMs);
}

void SunburstView::dropTooltip()
{
    tooltipTimer_.stop();
    pending_.reset();
    tooltipArc_.reset();
    restingOn_.reset();
    placeTooltip();
}

void SunburstView::placeTooltip()
{
    if (!tooltip_) return;
    if (!tooltipArc_ || !hoverPoint_) {
        tooltip_->hide();
        return;
    }
    const SizeNode* root = model_.root() ? &*model_.root() : nullptr;
    tooltip_->setContent(ArcTooltip::content(*tooltipArc_, root, model_.home(), model_.shownAt()));
    // The card's widget has a 12-point margin around it for the shadow.
    tooltip_->move(ArcTooltip::placement(*hoverPoint_, size()) - QPoint(12, 12));
    tooltip_->show();
    tooltip_->raise();
}

void SunburstView::restOn(const SunburstArc& arc)
{
    hoverPoint_ = geometry().middle(arc);
    menuArc_ = arc;
    model_.setHovered(arc);
    tooltipTimer_.stop();
    tooltipArc_ = arc;
    placeTooltip();
    update();
}

void SunburstView::restOnWhenLaidOut(const SunburstArc& arc)
{
    restingOn_ = arc;
    restOn(arc);
}

void SunburstView::clickAt(QPointF point, bool ctrl)
{
    const auto hit = geometry().hit(point, model_.arcs());
    if (hit.centre) {
        model_.zoomOut();
        return;
    }
    if (!hit.arc) return;
    const SunburstArc arc = *hit.arc;  // the arcs change under what follows
    if (ctrl) {
        model_.toggleSelection(arc);
    } else if (arc.kind == SunburstKind::node) {
        model_.open(arc.path);
    } else {
        model_.setInspectedPath(arc.path);
        model_.refreshInspected();
    }
}

void SunburstView::mouseMoveEvent(QMouseEvent* event) { hoverAt(event->position()); }

void SunburstView::leaveEvent(QEvent*) { hoverAt(std::nullopt); }

void SunburstView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    clickAt(event->position(), event->modifiers().testFlag(Qt::ControlModifier));
}

void SunburstView::contextMenuEvent(QContextMenuEvent* event)
{
    // Asked by the keyboard (the Menu key, Shift+F10), the menu is the
    // selected segment's, at its middle; asked by the pointer, the segment's under it.
    const bool byKey = KeyboardInput::asksByKey(*event);
    const SunburstArc* arc = byKey ? selectedArc() : geometry().hit(event->pos(), model_.arcs()).arc;
    if (!arc || arc->kind != SunburstKind::node || !model_.root()) return;
    const SizeNode* found = model_.root()->node(arc->path);
    if (!found) return;
    const QPoint at = byKey ? mapToGlobal(geometry().middle(*arc).toPoint()) : event->globalPos();
    // The menu, and the sheet it may open, stand where the card would.
    dropTooltip();
    ContextMenu menu(this);
    ItemMenu::fill(menu, model_, *found, ItemMenu::Covered::namesFolder);
    menu.exec(at);
}

}  // namespace lumetry

#include "moc_SunburstView.cpp"
