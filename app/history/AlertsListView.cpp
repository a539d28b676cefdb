/*
 * Connects the alerts model to the delegate that draws and measures its lines. The delegate holds
 * the compact flag, so painting and height calculation can't disagree about the layout.
 */
#include "app/history/AlertsListView.h"

#include "app/history/AlertRowDelegate.h"
#include "app/history/AlertsListModel.h"

namespace lumetry {

AlertsListView::AlertsListView(AlertsListModel& model, QWidget* parent)
    : ColumnListView(parent), model_(model), delegate_(new AlertRowDelegate(this))
{
    // setItemDelegate() doesn't take ownership; the delegate is deleted as a child of this view.
    setItemDelegate(delegate_);
    setAccessibleName(QStringLiteral("Alerts"));
    setModel(&model_);
}

void AlertsListView::setCompact(bool compact)
{
    if (compact == delegate_->compact()) return;
    delegate_->setCompact(compact);
    // Compact changes the line heights, so the base class has to measure them again.
    linesChanged();
}

bool AlertsListView::compact() const { return delegate_->compact(); }

int AlertsListView::lineHeight(int row, int width) const
{
    return AlertRowDelegate::height(model_.row(row), width, delegate_->compact());
}

void AlertsListView::widthChanged(int width) { delegate_->setWidth(width); }

}  // namespace lumetry

#include "moc_AlertsListView.cpp"
