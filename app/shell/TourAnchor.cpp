/*
 * Stores an anchor id on a widget as a dynamic property and later gathers the bounds of the
 * marked, visible descendants of a root.
 */
#include "app/shell/TourAnchor.h"

#include <QVariant>
#include <QWidget>

namespace lumetry::TourAnchor {
namespace {

const char* property = "lumetryTourAnchor";

}  // namespace

void mark(QWidget* view, const std::string& id) { view->setProperty(property, QString::fromStdString(id)); }

std::map<std::string, QRectF> collect(const QWidget* root)
{
    std::map<std::string, QRectF> anchors;
    for (const QWidget* view : root->findChildren<QWidget*>()) {
        const QVariant id = view->property(property);
        // Unmarked widgets return an invalid QVariant; root itself is not searched.
        if (!id.isValid() || !view->isVisibleTo(root)) continue;
        anchors[id.toString().toStdString()] = QRectF(view->mapTo(root, QPoint(0, 0)), QSizeF(view->size()));
    }
    return anchors;
}

}  // namespace lumetry::TourAnchor
