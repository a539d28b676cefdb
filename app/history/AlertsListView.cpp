#include "app/history/AlertsListView.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QScrollArea>

#include "app/history/AlertRowDelegate.h"
#include "app/history/AlertsListModel.h"

namespace lumetry {

AlertsListView::AlertsListView(AlertsListModel& model, QWidget* parent)
    : QListView(parent), model_(model), delegate_(new AlertRowDelegate(this))
{
    setModel(&model_);
    setItemDelegate(delegate_);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }"));
    setAccessibleName(QStringLiteral("Alerts"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    connect(&model_, &QAbstractItemModel::rowsInserted, this, &AlertsListView::linesChanged);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, &AlertsListView::linesChanged);
    connect(&model_, &QAbstractItemModel::dataChanged, this, &AlertsListView::linesChanged);
    connect(&model_, &QAbstractItemModel::modelReset, this, &AlertsListView::linesChanged);
}

void AlertsListView::setCompact(bool compact)
{
    if (compact == delegate_->compact()) return;
    delegate_->setCompact(compact);
    linesChanged();
}

bool AlertsListView::compact() const { return delegate_->compact(); }

int AlertsListView::contentHeight(int width) const
{
    if (width == measuredWidth_) return measuredHeight_;
    int height = 0;
    for (const AlertLine& line : model_.rows()) height += AlertRowDelegate::height(line, width, delegate_->compact());
    measuredWidth_ = width;
    measuredHeight_ = height;
    return height;
}

// The width is the layout's to give; the lines fit whatever it is.
QSize AlertsListView::sizeHint() const { return {0, contentHeight(width())}; }

QSize AlertsListView::minimumSizeHint() const { return {0, 0}; }

void AlertsListView::linesChanged()
{
    // A message that wraps differently changes the line's height.
    measuredWidth_ = -1;
    scheduleDelayedItemsLayout();
    updateGeometry();
}

void AlertsListView::resizeEvent(QResizeEvent* event)
{
    delegate_->setWidth(viewport()->width());
    QListView::resizeEvent(event);
    // Lines wrap anew; the height for this width is the layout's to ask.
    if (event->size().width() != event->oldSize().width()) scheduleDelayedItemsLayout();
}

QScrollArea* AlertsListView::column() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w); scroll && scroll->widget()) return scroll;
    return nullptr;
}

void AlertsListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    QScrollArea* scroll = column();
    if (!current.isValid() || !scroll) return;
    // The list is as tall as its lines; the column around it scrolls.
    const QRect line = visualRect(current);
    const QPoint at = viewport()->mapTo(scroll->widget(), line.center());
    scroll->ensureVisible(at.x(), at.y(), 0, line.height() / 2 + 8);
}

void AlertsListView::wheelEvent(QWheelEvent* event)
{
    // Nothing to scroll here: the wheel moves the column.
    if (QScrollArea* scroll = column()) {
        QCoreApplication::sendEvent(scroll->viewport(), event);
        return;
    }
    QListView::wheelEvent(event);
}

}  // namespace lumetry

#include "moc_AlertsListView.cpp"
