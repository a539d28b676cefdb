#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <optional>
#include <vector>

#include "app/space/SunburstGeometry.h"
#include "core/storage/SunburstArc.h"

namespace lumetry {

class ArcTooltip;
class SpaceMapModel;

// The focused folder drawn as up to five rings around a hole that names it.
// Hovering outlines a segment and, after a moment, describes it in a card;
// a click opens a folder or inspects anything else, a click in the hole goes
// up, Ctrl-click puts the item on the delete list or takes it off, and a
// right-click offers to delete, list or show it. The full form takes the
// keyboard, where the Menu key or Shift+F10 offers the same for the selected
// segment. The compact form is the overview beside the folder list: smaller
// label, no card, no keyboard.
class SunburstView : public QWidget {
    Q_OBJECT
public:
    SunburstView(SpaceMapModel& model, bool compact, QWidget* parent = nullptr);

    SunburstGeometry geometry() const { return SunburstGeometry::forSize(size()); }
    const std::optional<SunburstArc>& tooltipArc() const { return tooltipArc_; }
    const std::optional<QPointF>& hoverPoint() const { return hoverPoint_; }
    bool tooltipVisible() const;

    // Rests the pointer on the middle of an arc, as laid out now, with its card
    // shown at once (the screenshot capture).
    void restOn(const SunburstArc& arc);
    // The same, done again at every new size, so the point is taken from the
    // rings as finally laid out.
    void restOnWhenLaidOut(const SunburstArc& arc);

    // The pointer moved to a point, or left (none); as the mouse does.
    void hoverAt(std::optional<QPointF> point);
    void clickAt(QPointF point, bool ctrl);
    // Where two cores are usable the rings are drawn in two halves side by
    // side; 1 here draws them at once, 2 in halves (tests compare the two).
    void setBands(std::size_t bands) { bands_ = bands; }

    // One line of the label in the hole, as drawn: its text after any cut,
    // where its baseline starts, and the width the hole gives it there.
    struct CentreLine {
        QString text;
        QFont font;
        QColor color;
        QPointF baseline;
        double room = 0;
    };
    // The focus's name, its size and, below the root in the full form,
    // "Click to go back" (wrapped where the hole is narrow), centred in the
    // hole, each line inside its circle.
    std::vector<CentreLine> centreLines(const SunburstGeometry& g) const;
    // What the label keeps clear of the hole's rim on either side.
    static constexpr double holeInset = 2;

    static constexpr int showDelayMs = 50;
    static constexpr int hideDelayMs = 120;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The inspected item's segment, outlined: none while the focus itself
    // (the hole) is inspected or the item has no segment of its own.
    const SunburstArc* selectedArc() const;
    void scheduleTooltip(std::optional<SunburstArc> arc);
    // Takes the card away now, and one about to show.
    void dropTooltip();
    void placeTooltip();
    void drawCentre(QPainter& painter, const SunburstGeometry& g);
    // The keyboard's ring round one segment.
    void drawSegmentRing(QPainter& painter, const QPainterPath& sector);
    void layOut();
    // Fills, gap lines and edges into the cleared image, then the lock marks.
    void drawRings(QImage& image, const SunburstGeometry& g);
    // Fewer rows than this are drawn at once, without a helper thread.
    static constexpr int minimumBandedRows = 160;

    SpaceMapModel& model_;
    bool compact_;
    std::optional<QPointF> hoverPoint_;
    std::optional<SunburstArc> menuArc_;
    std::optional<SunburstArc> tooltipArc_;
    std::optional<SunburstArc> pending_;
    QTimer tooltipTimer_;
    ArcTooltip* tooltip_ = nullptr;
    // What the rings are drawn from at the current size; dropped when the arcs or the size change.
    // The sectors to fill, neighbours of one colour joined, each with an arc
    // that stands for its colour; the radial gap lines; the curved gap lines
    // at each ring boundary, from the hole outward.
    std::vector<std::pair<SunburstArc, QPainterPath>> fills_;
    std::vector<QLineF> gaps_;
    std::vector<QPainterPath> edges_;
    bool pathsValid_ = false;
    std::optional<SunburstArc> restingOn_;
    // The filled rings as last drawn, so that hovering repaints only outlines and the label.
    QImage cache_;
    QRgb cacheInk_ = 0;
    std::size_t bands_ = 0;  // 0: by the usable cores
};

}  // namespace lumetry
