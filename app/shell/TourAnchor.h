#pragma once

// How views tell the tour where they are: a view is marked with an anchor id
// ("nav.Monitor" on the Monitor row, "status" on the status pill) and the
// shell collects the marked views' bounds. When two visible views carry the
// same id, the later one in the window's child order wins.
//     TourAnchor::mark(topBar->pill(), "status");

#include <QRectF>

#include <map>
#include <string>

class QWidget;

namespace lumetry::TourAnchor {

void mark(QWidget* view, const std::string& id);
// The bounds of every marked view visible under `root`, in `root`'s coordinates.
std::map<std::string, QRectF> collect(const QWidget* root);

}  // namespace lumetry::TourAnchor
