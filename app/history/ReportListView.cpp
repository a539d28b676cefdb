/*
 * Shows report lines in a list view and leaves all measuring to the row delegate, which also gets
 * each new width. The model is held by reference and must outlive the view.
 */
#include "app/history/ReportListView.h"

#include "app/history/ReportLinesModel.h"
#include "app/history/ReportRowDelegate.h"

namespace lumetry {

ReportListView::ReportListView(ReportLinesModel& model, int gap, const QString& name, QWidget* parent)
    : ColumnListView(parent), model_(model), delegate_(new ReportRowDelegate(gap, this))
{
    setItemDelegate(delegate_);
    setAccessibleName(name);
    setModel(&model_);
}

int ReportListView::lineHeight(int row, int width) const
{
    // The row number and count go along because a line's height also depends on its place in the
    // list.
    return delegate_->itemHeight(model_.row(row), row, model_.rowCount(), width);
}

QRect ReportListView::ringRect(const QModelIndex& index) const
{
    return delegate_->bandRect(visualRect(index), index.row(), model_.rowCount());
}

void ReportListView::widthChanged(int width) { delegate_->setWidth(width); }

}  // namespace lumetry

#include "moc_ReportListView.cpp"
