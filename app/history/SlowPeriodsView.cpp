/*
 * Joins the model to the delegate that draws its rows, and answers the list's questions about row
 * height from that delegate's layout. The column choice is stored in the delegate alone, so
 * measuring and painting can't disagree about it.
 */
#include "app/history/SlowPeriodsView.h"

#include "app/history/SlowPeriodsModel.h"

namespace lumetry {

SlowPeriodsView::SlowPeriodsView(SlowPeriodsModel& model, QWidget* parent)
    : ColumnListView(parent), model_(model), delegate_(new SlowRowDelegate(this))
{
    setItemDelegate(delegate_);
    setAccessibleName(QStringLiteral("Slow periods"));
    setModel(&model_);
}

void SlowPeriodsView::setColumns(SlowColumns columns)
{
    if (columns == delegate_->columns()) return;
    delegate_->setColumns(columns);
    // Must follow the delegate's change, as lineHeight() reads the columns from there.
    linesChanged();
    viewport()->update();
}

SlowColumns SlowPeriodsView::columns() const { return delegate_->columns(); }

int SlowPeriodsView::lineHeight(int row, int width) const
{
    return SlowRowDelegate::height(model_.row(row), width, delegate_->columns());
}

void SlowPeriodsView::widthChanged(int width) { delegate_->setWidth(width); }

}  // namespace lumetry

#include "moc_SlowPeriodsView.cpp"
