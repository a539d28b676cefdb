#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QSizeF>

#include <vector>

#include "core/storage/SunburstArc.h"

namespace lumetry {

// Where the rings lie in a view of a given size: the centre, the outer
// radius, the hole and the width of each of the five rings. Degrees run
// clockwise from twelve o'clock; ring 1 is the innermost.
struct SunburstGeometry {
    static constexpr int rings = 5;

    QPointF center;
    double outer = 20;
    double hole = 5;
    double ringWidth = 3;

    static SunburstGeometry forSize(QSizeF size);

    struct Hit {
        const SunburstArc* arc = nullptr;  // the first arc under the point, in the given order
        bool centre = false;               // the point lies in the hole
    };
    Hit hit(QPointF point, const std::vector<SunburstArc>& arcs) const;

    // The annular sector of an arc, in the view's coordinates.
    QPainterPath sector(const SunburstArc& arc) const;
    // The middle of an arc: its middle angle, halfway across its ring.
    QPointF middle(const SunburstArc& arc) const;
};

}  // namespace lumetry
