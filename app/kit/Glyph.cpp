/*
 * Draws named icons from a table of small drawing functions. paint() looks a name up, lets its
 * function fill a fresh Shape in 24-unit coordinates, then scales and centres the result in the
 * caller's box and draws it in one colour; pixmap() does the same onto a transparent image. The
 * helpers before the table append subpaths, so several calls build up one glyph. Points have y
 * growing downwards, while arc angles run counter-clockwise, so a negative sweep goes clockwise.
 */
#include "app/kit/Glyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace lumetry::Glyph {
namespace {

// Every glyph is designed on a 24-unit square: lines stroked at `kStroke`,
// areas filled; cut-outs are subtracted from the filled area.
constexpr double kStroke = 1.8;

// What one glyph consists of: `stroke` holds centre lines that paint() draws with a round pen of
// kStroke, `fill` holds closed areas. Either may stay empty, and the fill is painted first, so
// lines lie over it.
struct Shape {
    QPainterPath stroke;
    QPainterPath fill;
};

using Draw = std::function<void(Shape&)>;

// Turns a line into the area its pen would cover. Cut-outs need this, since subtracted() works on
// areas, and so do lines of a width other than kStroke, which paint() uses for the whole stroke
// path.
QPainterPath outline(const QPainterPath& path, double width = kStroke)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

// Starts a new subpath, so it never joins what the path already holds, and leaves it open: a
// caller that wants a closed shape calls closeSubpath() next. Needs at least one point, as the
// first is read unchecked.
void polyline(QPainterPath& path, std::initializer_list<QPointF> points)
{
    auto it = points.begin();
    path.moveTo(*it);
    for (++it; it != points.end(); ++it) path.lineTo(*it);
}

void circle(QPainterPath& path, QPointF centre, double r) { path.addEllipse(centre, r, r); }

// An arc of a circle, angles in degrees counter-clockwise from three o'clock.
void arc(QPainterPath& path, QPointF centre, double r, double start, double sweep)
{
    const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    // arcTo() alone would draw a line from the current point to the start of the arc; moving there
    // first keeps the arc separate.
    path.arcMoveTo(box, start);
    path.arcTo(box, start, sweep);
}

// An arrow head with its tip at `tip`, pointing along `angle` (degrees, y down).
void head(QPainterPath& path, QPointF tip, double angle, double size = 4.5)
{
    // `back` runs from the tip against the pointing direction and `side` stands at right angles to
    // it. Tip (12, 20), angle 90 and size 6 give back (0, -6) and side (-5.1, 0), so the head runs
    // (6.9, 14), (12, 20), (17.1, 14).
    const double a = angle * M_PI / 180;
    const QPointF back(-std::cos(a) * size, -std::sin(a) * size);
    const QPointF side(-std::sin(a) * size * 0.85, std::cos(a) * size * 0.85);
    polyline(path, {tip + back + side, tip, tip + back - side});
}

// Four points at distance r above, right, below and left of `c`. The centre is the control point
// of each curve, which pulls the sides inwards.
void star(QPainterPath& path, QPointF c, double r)
{
    path.moveTo(c.x(), c.y() - r);
    path.quadTo(c, QPointF(c.x() + r, c.y()));
    path.quadTo(c, QPointF(c.x(), c.y() + r));
    path.quadTo(c, QPointF(c.x() - r, c.y()));
    path.quadTo(c, QPointF(c.x(), c.y() - r));
    path.closeSubpath();
}

QPainterPath roundedRect(const QRectF& r, double radius)
{
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

QPainterPath disc(QPointF c, double r)
{
    QPainterPath p;
    circle(p, c, r);
    return p;
}

// Built on the first call and kept for the rest of the program. The keys are views of string
// literals, which live as long, so lookups and names() need no string copies. A new glyph needs
// only an entry here.
const std::map<std::string_view, Draw>& table()
{
    static const std::map<std::string_view, Draw> glyphs{
        {"arrow.clockwise",
         [](Shape& s) {
             // Round from the top right, clockwise, to an arrow at the top pointing on.
             arc(s.stroke, {12, 13}, 7.5, 50, -310);
             // The arc starts at 50 degrees and sweeps -310, so it ends at -260, which is 100
             // degrees. The tip is put on that point, about (10.7, 5.6), and -10 is the clockwise
             // direction of travel there.
             head(s.stroke, {12 + 7.5 * std::cos(100 * M_PI / 180), 13 - 7.5 * std::sin(100 * M_PI / 180)}, -10, 4.5);
         }},
        {"arrow.down",
         [](Shape& s) {
             polyline(s.stroke, {{12, 4}, {12, 20}});
             head(s.stroke, {12, 20}, 90, 6);
         }},
        {"arrow.right",
         [](Shape& s) {
             polyline(s.stroke, {{4, 12}, {20, 12}});
             head(s.stroke, {20, 12}, 0, 6);
         }},
        {"arrow.right.circle",
         [](Shape& s) {
             circle(s.stroke, {12, 12}, 9.5);
             polyline(s.stroke, {{7.5, 12}, {16.5, 12}});
             head(s.stroke, {16.5, 12}, 0, 4);
         }},
        {"arrow.up",
         [](Shape& s) {
             polyline(s.stroke, {{12, 20}, {12, 4}});
             head(s.stroke, {12, 4}, -90, 6);
         }},
        {"battery.25",
         [](Shape& s) {
             s.stroke.addRoundedRect(QRectF(2, 7, 18, 10), 3, 3);
             polyline(s.stroke, {{22, 10.5}, {22, 13.5}});
             // The charge, inset 2.5 units from the left, top and bottom of the body.
             s.fill.addRoundedRect(QRectF(4.5, 9.5, 4, 5), 1, 1);
         }},
        {"bell",
         [](Shape& s) {
             QPainterPath& p = s.stroke;
             p.moveTo(6, 16.5);
             p.lineTo(6, 11);
             p.cubicTo(6, 7, 8.7, 4.5, 12, 4.5);
             p.cubicTo(15.3, 4.5, 18, 7, 18, 11);
             p.lineTo(18, 16.5);
             p.lineTo(20, 18);
             p.lineTo(4, 18);
             // Closes the bell's outline before the next subpath starts; called later, it would
             // close that one instead.
             p.closeSubpath();
             polyline(p, {{12, 2.5}, {12, 4.5}});
             // From nine o'clock counter-clockwise to three, which is the lower half of the
             // circle.
             arc(p, {12, 19}, 2.2, 180, 180);
         }},
        {"chart.pie",
         [](Shape& s) {
             circle(s.stroke, {12, 12}, 9);
             // Starting at the centre lets arcTo() draw the first edge up to twelve o'clock. The
             // arc then runs 110 degrees clockwise, and closing returns to the centre.
             s.fill.moveTo(12, 12);
             s.fill.arcTo(QRectF(3, 3, 18, 18), 90, -110);
             s.fill.closeSubpath();
         }},
        {"checklist",
         [](Shape& s) {
             for (double y : {6.0, 12.0, 18.0}) {
                 // In the row at y = 6 the tick goes from (3, 6) down to (4.8, 7.8) and up to (8,
                 // 4.4).
                 polyline(s.stroke, {{3, y}, {4.8, y + 1.8}, {8, y - 1.6}});
                 polyline(s.stroke, {{11.5, y}, {21, y}});
             }
         }},
        {"checkmark.square.fill",
         [](Shape& s) {
             QPainterPath check;
             polyline(check, {{7, 12.5}, {10.5, 16}, {17, 8.5}});
             // The tick is a hole, not a second colour, so whatever lies behind the glyph shows
             // through it.
             s.fill = roundedRect(QRectF(3, 3, 18, 18), 4.5).subtracted(outline(check, 2.4));
         }},
        {"chevron.down",
         [](Shape& s) {
             polyline(s.stroke, {{5, 9}, {12, 16}, {19, 9}});
         }},
        {"chevron.left",
         [](Shape& s) {
             polyline(s.stroke, {{15, 5}, {8, 12}, {15, 19}});
         }},
        {"chevron.right",
         [](Shape& s) {
             polyline(s.stroke, {{9, 5}, {16, 12}, {9, 19}});
         }},
        {"chevron.up",
         [](Shape& s) {
             polyline(s.stroke, {{5, 15}, {12, 8}, {19, 15}});
         }},
        {"circle",
         [](Shape& s) {
             circle(s.stroke, {12, 12}, 9);
         }},
        {"circle.dashed",
         [](Shape& s) {
             // Ten steps of 36 degrees, each half dash and half gap, fill the circle evenly.
             for (int i = 0; i < 10; ++i) arc(s.stroke, {12, 12}, 9, i * 36.0, 18.0);
         }},
        {"circle.fill",
         [](Shape& s) {
             circle(s.fill, {12, 12}, 9.5);
         }},
        {"clock.arrow.circlepath",
         [](Shape& s) {
             arc(s.stroke, {12.5, 12}, 8.5, 200, -320);
             // The tip sits where the arc starts, at 200 degrees: 12.5 + 8.5 cos 200 is about 4.5,
             // and 12 - 8.5 sin 200 about 14.9. It points down, against the clockwise sweep, so
             // the arrow reads counter-clockwise.
             head(s.stroke, {4.5, 14.9}, 100, 4);
             polyline(s.stroke, {{12.5, 7.5}, {12.5, 12}, {15.5, 14}});
         }},
        {"cpu",
         [](Shape& s) {
             s.stroke.addRoundedRect(QRectF(5.5, 5.5, 13, 13), 2, 2);
             s.fill.addRoundedRect(QRectF(9, 9, 6, 6), 1, 1);
             // One value places four pins, one on each edge of the chip, each 3 units long.
             for (double v : {9.0, 12.0, 15.0}) {
                 polyline(s.stroke, {{v, 2.5}, {v, 5.5}});
                 polyline(s.stroke, {{v, 18.5}, {v, 21.5}});
                 polyline(s.stroke, {{2.5, v}, {5.5, v}});
                 polyline(s.stroke, {{18.5, v}, {21.5, v}});
             }
         }},
        {"cursorarrow.click",
         [](Shape& s) {
             QPainterPath& a = s.fill;
             a.moveTo(9, 8);
             a.lineTo(9, 21.5);
             a.lineTo(12.2, 18.3);
             a.lineTo(14.6, 23);
             a.lineTo(16.8, 22);
             a.lineTo(14.4, 17.4);
             a.lineTo(18.8, 17.4);
             a.closeSubpath();
             polyline(s.stroke, {{9, 2}, {9, 4.5}});
             polyline(s.stroke, {{3.5, 4}, {5.3, 5.8}});
             polyline(s.stroke, {{14.5, 4}, {12.7, 5.8}});
             polyline(s.stroke, {{2, 9.5}, {4.5, 9.5}});
         }},
        {"doc.fill",
         [](Shape& s) {
             QPainterPath page;
             polyline(page, {{5.5, 2.5}, {13.5, 2.5}, {19, 8}, {19, 21.5}, {5.5, 21.5}});
             page.closeSubpath();
             QPainterPath ear;
             polyline(ear, {{13.5, 2.5}, {13.5, 8}, {19, 8}});
             // Cuts the fold's two edges out as a thin gap, which leaves the corner as a piece of
             // its own.
             s.fill = page.subtracted(outline(ear, 1.4));
         }},
        {"exclamationmark.circle",
         [](Shape& s) {
             circle(s.stroke, {12, 12}, 9.5);
             polyline(s.stroke, {{12, 7}, {12, 13}});
             circle(s.fill, {12, 16.6}, 1.3);
         }},
        {"exclamationmark.triangle",
         [](Shape& s) {
             polyline(s.stroke, {{12, 3}, {22, 20.5}, {2, 20.5}});
             // Must come before the bar is added, since it closes the subpath begun last.
             s.stroke.closeSubpath();
             polyline(s.stroke, {{12, 9}, {12, 14}});
             circle(s.fill, {12, 17.3}, 1.25);
         }},
        {"folder",
         [](Shape& s) {
             polyline(s.stroke, {{3, 19}, {3, 5}, {9, 5}, {11, 7.5}, {21, 7.5}, {21, 19}});
             s.stroke.closeSubpath();
         }},
        {"folder.fill",
         [](Shape& s) {
             // Drawn half a unit further out than "folder", whose stroke reaches 0.9 beyond its
             // path.
             polyline(s.fill, {{2.5, 19.5}, {2.5, 4.5}, {9.2, 4.5}, {11.2, 7}, {21.5, 7}, {21.5, 19.5}});
             s.fill.closeSubpath();
         }},
        {"gearshape",
         [](Shape& s) {
             QPainterPath gear;
             const int teeth = 8;
             for (int i = 0; i < teeth * 4; ++i) {
                 // Eight teeth of four points make 32 steps of 11.25 degrees, turned back by 6.
                 // The first tooth has its inner points at -6 and 27.75 degrees and its outer ones
                 // at 5.25 and 16.5.
                 const double a = (i * 360.0 / (teeth * 4) - 6) * M_PI / 180;
                 const double r = (i % 4 == 1 || i % 4 == 2) ? 10.2 : 7.6;
                 const QPointF p(12 + r * std::cos(a), 12 + r * std::sin(a));
                 if (i == 0)
                     gear.moveTo(p);
                 else
                     gear.lineTo(p);
             }
             gear.closeSubpath();
             // The hole in the middle is subtracted, so it stays transparent.
             s.fill = gear.subtracted(disc({12, 12}, 3.4));
         }},
        {"hand.wave",
         [](Shape& s) {
             QPainterPath& p = s.stroke;
             p.moveTo(7, 13);
             p.lineTo(7, 6.5);
             p.moveTo(10, 11);
             p.lineTo(10, 4.5);
             p.moveTo(13, 11);
             p.lineTo(13, 5);
             p.moveTo(16, 12);
             p.lineTo(16, 7);
             // The current point is at the top of the last finger, so the palm's curve has to
             // start again from its foot.
             p.moveTo(16, 12);
             p.cubicTo(16, 18, 14, 21.5, 10.5, 21.5);
             p.cubicTo(7, 21.5, 5.5, 19, 4, 15.5);
             p.lineTo(3, 12.5);
             polyline(p, {{19, 3}, {20.5, 5}});
             polyline(p, {{20, 9}, {22, 9.5}});
         }},
        {"internaldrive",
         [](Shape& s) {
             s.stroke.addRoundedRect(QRectF(2.5, 7, 19, 10), 2.5, 2.5);
             circle(s.fill, {17.5, 12}, 1.3);
         }},
        {"lock.fill",
         [](Shape& s) {
             s.stroke.moveTo(8, 11);
             s.stroke.lineTo(8, 8);
             // The box puts the arc's start at (8, 8), where the line just ended, so no extra line
             // appears. It goes clockwise over the top to (16, 8), and the legs end at y = 11,
             // inside the body that starts at 10.5.
             s.stroke.arcTo(QRectF(8, 4, 8, 8), 180, -180);
             s.stroke.lineTo(16, 11);
             s.fill.addRoundedRect(QRectF(5, 10.5, 14, 11), 2.2, 2.2);
         }},
        {"magnifyingglass",
         [](Shape& s) {
             circle(s.stroke, {10, 10}, 6.5);
             QPainterPath handle;
             polyline(handle, {{14.8, 14.8}, {20.5, 20.5}});
             // Filled as an outline because the handle is 2.6 wide, thicker than the pen of the
             // stroke path.
             s.fill = outline(handle, 2.6);
         }},
        {"memorychip",
         [](Shape& s) {
             s.stroke.addRoundedRect(QRectF(5.5, 3.5, 13, 17), 2, 2);
             for (double y : {8.0, 12.0, 16.0}) {
                 polyline(s.stroke, {{2.5, y}, {5.5, y}});
                 polyline(s.stroke, {{18.5, y}, {21.5, y}});
             }
         }},
        {"minus",
         [](Shape& s) {
             polyline(s.stroke, {{5, 12}, {19, 12}});
         }},
        {"minus.circle",
         [](Shape& s) {
             circle(s.stroke, {12, 12}, 9.5);
             polyline(s.stroke, {{7.5, 12}, {16.5, 12}});
         }},
        {"minus.square.fill",
         [](Shape& s) {
             QPainterPath bar;
             polyline(bar, {{7.5, 12}, {16.5, 12}});
             s.fill = roundedRect(QRectF(3, 3, 18, 18), 4.5).subtracted(outline(bar, 2.4));
         }},
        {"plus.circle",
         [](Shape& s) {
             circle(s.stroke, {12, 12}, 9.5);
             polyline(s.stroke, {{7.5, 12}, {16.5, 12}});
             polyline(s.stroke, {{12, 7.5}, {12, 16.5}});
         }},
        {"sidebar.right",
         [](Shape& s) {
             s.stroke.addRoundedRect(QRectF(2.5, 4.5, 19, 15), 3, 3);
             polyline(s.stroke, {{15, 4.5}, {15, 19.5}});
             polyline(s.stroke, {{17.5, 8.5}, {19, 8.5}});
             polyline(s.stroke, {{17.5, 11.5}, {19, 11.5}});
         }},
        {"sparkles",
         [](Shape& s) {
             star(s.fill, {10, 14}, 8);
             star(s.fill, {18.5, 5.5}, 4);
             star(s.fill, {19.5, 18.5}, 2.5);
         }},
        {"square", [](Shape& s) { s.stroke.addRoundedRect(QRectF(3.5, 3.5, 17, 17), 4, 4); }},
        {"thermometer",
         [](Shape& s) {
             s.stroke.moveTo(9.5, 14.5);
             s.stroke.lineTo(9.5, 5);
             s.stroke.arcTo(QRectF(9.5, 2.5, 5, 5), 180, -180);
             s.stroke.lineTo(14.5, 14.5);
             // Leaves 72 degrees open at the top, from 54 to 126. Its ends, near (14.5, 14.1) and
             // (9.5, 14.1), meet the two sides of the tube.
             arc(s.stroke, {12, 17.5}, 4.2, 54, -288);
             circle(s.fill, {12, 17.5}, 2.2);
             // Runs down into the filled disc, whose top is at y = 15.3, so column and bulb look
             // like one.
             polyline(s.stroke, {{12, 9}, {12, 16}});
         }},
        {"trash",
         [](Shape& s) {
             polyline(s.stroke, {{3.5, 6}, {20.5, 6}});
             polyline(s.stroke, {{9, 6}, {9, 3.5}, {15, 3.5}, {15, 6}});
             polyline(s.stroke, {{5.5, 6}, {6.7, 20.5}, {17.3, 20.5}, {18.5, 6}});
             polyline(s.stroke, {{10, 9.5}, {10, 17}});
             polyline(s.stroke, {{14, 9.5}, {14, 17}});
         }},
        {"waveform.path.ecg",
         [](Shape& s) {
             polyline(s.stroke,
                      {{1.5, 12.5}, {6, 12.5}, {8, 7.5}, {11, 19}, {14, 3.5}, {16.5, 14.5}, {18, 12.5}, {22.5, 12.5}});
         }},
        {"xmark",
         [](Shape& s) {
             polyline(s.stroke, {{6, 6}, {18, 18}});
             polyline(s.stroke, {{18, 6}, {6, 18}});
         }},
        {"xmark.circle.fill",
         [](Shape& s) {
             QPainterPath x;
             polyline(x, {{8.5, 8.5}, {15.5, 15.5}});
             polyline(x, {{15.5, 8.5}, {8.5, 15.5}});
             s.fill = disc({12, 12}, 10).subtracted(outline(x, 2.2));
         }},
    };
    return glyphs;
}

}  // namespace

bool exists(std::string_view name) { return table().contains(name); }

// Sorted by name, as the map is. The views point into the table's literals and stay valid after
// the call.
std::vector<std::string_view> names()
{
    std::vector<std::string_view> out;
    for (const auto& [name, draw] : table()) out.push_back(name);
    return out;
}

void paint(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color)
{
    const auto it = table().find(name);
    // An unknown name or an empty box draws nothing and reports nothing; exists() tells a caller
    // beforehand.
    if (it == table().end() || box.isEmpty()) return;
    Shape shape;
    it->second(shape);
    // The shorter side sets the scale, so a glyph is never stretched. In a 48 by 30 box the scale
    // is 30 / 24 = 1.25, the drawing spans x 9 to 39, and lines come out 1.8 * 1.25 = 2.25 wide.
    const double side = std::min(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center());
    painter.scale(side / 24.0, side / 24.0);
    // Painter transforms apply to points in reverse order: this one first moves the design's
    // centre (12, 12) to the origin, then come the scale and the move to the box's centre.
    painter.translate(-12, -12);
    if (!shape.fill.isEmpty()) painter.fillPath(shape.fill, color);
    if (!shape.stroke.isEmpty()) {
        QPen pen(color, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.strokePath(shape.stroke, pen);
    }
    painter.restore();
}

QPixmap pixmap(std::string_view name, int size, const QColor& color, qreal devicePixelRatio)
{
    // `size` is in logical pixels: 26 at a ratio of 2 allocates 52 by 52.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    // Set before the painter opens, so that drawing into a box of `size` covers the whole image.
    pm.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined, so it is cleared before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(p, name, QRectF(0, 0, size, size), color);
    return pm;
}

}  // namespace lumetry::Glyph
