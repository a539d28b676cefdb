#include "app/kit/ColumnListView.h"

#include <QCoreApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>

#include "app/kit/FocusRing.h"

namespace lumetry {

ColumnListView::ColumnListView(QWidget* parent) : QListView(parent)
{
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
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ColumnListView::setModel(QAbstractItemModel* model)
{
    if (QAbstractItemModel* old = this->model()) disconnect(old, nullptr, this, nullptr);
    QListView::setModel(model);
    if (!model) return;
    connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnListView::linesChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ColumnListView::linesChanged);
    connect(model, &QAbstractItemModel::dataChanged, this, &ColumnListView::linesChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &ColumnListView::linesChanged);
    linesChanged();
}

int ColumnListView::contentHeight(int width) const
{
    if (width == measuredWidth_) return measuredHeight_;
    int height = 0;
    const int rows = model() ? model()->rowCount() : 0;
    for (int row = 0; row < rows; ++row) height += lineHeight(row, width);
    measuredWidth_ = width;
    measuredHeight_ = height;
    return height;
}

// The width is the layout's to give; the lines fit whatever it is.
QSize ColumnListView::sizeHint() const { return {0, contentHeight(width())}; }

QSize ColumnListView::minimumSizeHint() const { return {0, 0}; }

void ColumnListView::linesChanged()
{
    // A text that wraps differently changes the line's height.
    measuredWidth_ = -1;
    scheduleDelayedItemsLayout();
    updateGeometry();
    // Boxes nested in boxes keep their last measure until each is told its
    // content changed; only a new height needs it.
    const int height = contentHeight(width());
    if (height == announcedHeight_) return;
    announcedHeight_ = height;
    QScrollArea* scroll = column();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        w->updateGeometry();
        if (scroll && w == scroll->widget()) break;
    }
}

void ColumnListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (!FocusRing::shown(*this) || !currentIndex().isValid()) return;
    QPainter p(viewport());
    FocusRing::paint(p, QRectF(ringRect(currentIndex())), 6);
}

void ColumnListView::resizeEvent(QResizeEvent* event)
{
    widthChanged(viewport()->width());
    QListView::resizeEvent(event);
    // Lines wrap anew; the height for this width is the layout's to ask.
    if (event->size().width() != event->oldSize().width()) scheduleDelayedItemsLayout();
}

QScrollArea* ColumnListView::column() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w); scroll && scroll->widget()) return scroll;
    return nullptr;
}

void ColumnListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    QScrollArea* scroll = column();
    if (!current.isValid() || !scroll) return;
    // The list is as tall as its lines; the column around it scrolls.
    const QRect line = visualRect(current);
    const QPoint at = viewport()->mapTo(scroll->widget(), line.center());
    scroll->ensureVisible(at.x(), at.y(), 0, line.height() / 2 + 8);
}

void ColumnListView::wheelEvent(QWheelEvent* event)
{
    // Nothing to scroll here: the wheel moves the column.
    if (QScrollArea* scroll = column()) {
        QCoreApplication::sendEvent(scroll->viewport(), event);
        return;
    }
    QListView::wheelEvent(event);
}

}  // namespace lumetry

#include "moc_ColumnListView.cpp"
