/*
 * Paints a scrolling list from strings prepared once in the constructor, and turns clicks and keys
 * into removals on the model, named by path. Painting, hit testing and scrolling share one fixed
 * row pitch: each converts between a row index and a y in the content, offset by the scroll bar's
 * value. The same layout function serves the painting and the button's hit area, so the two agree
 * at any width.
 */
#include "app/space/RemovalList.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>
#include <QToolTip>

#include <algorithm>

#include "app/kit/FocusRing.h"
#include "app/kit/Glyph.h"
#include "app/kit/Theme.h"
#include "app/space/RemovalModel.h"
#include "app/space/SpaceText.h"
#include "core/base/PathParts.h"

namespace lumetry {

namespace {

constexpr int rowPartGap = 8;   // between the parts of a row
constexpr int pathToSize = 16;  // the gap and the least flexible space before the size
// From the top of one row to the top of the next: 22 + 2 = 24 pixels.
constexpr int pitch = RemovalList::rowHeight + RemovalList::rowSpacing;

int textWidth(const QFontMetrics& m, const QString& text)
{
    // Measured with the alignment flags that drawText gets in paintEvent.
    return m.boundingRect(QRect(), Qt::AlignLeft | Qt::AlignVCenter, text).width();
}

}  // namespace

RemovalList::RemovalList(RemovalModel& removal, const std::vector<SizeNode>& items, QWidget* parent)
    : QAbstractScrollArea(parent), removal_(removal)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // Without tracking, move events come only while a button is held, and the hand cursor would
    // not follow a plain hover.
    viewport()->setMouseTracking(true);
    rows_.reserve(items.size());
    for (const SizeNode& item : items) {
        rows_.push_back({.path = item.path,
                         .name = SpaceText::shown(item.name),
                         .shownPath = SpaceText::shown(PathParts::tilde(item.path, removal_.home())),
                         .size = SpaceText::text(item.sizeLabel())});
    }
    // The rows are painted, so a screen reader hears them through the list itself.
    setAccessibleName(QStringLiteral("Delete list"));
    QStringList described;
    described.reserve(static_cast<qsizetype>(rows_.size()));
    for (const Row& row : rows_) described.push_back(row.name + ", " + row.shownPath + ", " + row.size);
    setAccessibleDescription(described.join(QStringLiteral("; ")));
    // Three rows need 3 * 22 + 2 * 2 = 70 pixels and fit; four need 94, so the height stops at 72
    // and the list scrolls.
    setFixedHeight(std::min(maxHeight, contentHeight()));
    verticalScrollBar()->setSingleStep(pitch);
    updateScrollRange();
}

int RemovalList::contentHeight() const
{
    const int n = static_cast<int>(rows_.size());
    // There is one gap fewer than there are rows; the max keeps an empty list at 0 instead of -2.
    return n * rowHeight + std::max(0, n - 1) * rowSpacing;
}

QSize RemovalList::sizeHint() const { return {QAbstractScrollArea::sizeHint().width(), height()}; }

void RemovalList::updateScrollRange()
{
    const int visible = viewport()->height();
    verticalScrollBar()->setPageStep(visible);
    // Four rows in a viewport 72 high give a range of 0 to 94 - 72 = 22. When all rows fit, the
    // range is 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - visible));
}

void RemovalList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

// Laid out from the right: button, size, then name and path in what is left. At width 300 the
// button starts at 300 - 13 = 287, a size 50 wide at 287 - 8 - 50 = 229, and name and path must
// end by 229 - 16 = 213. A name 100 wide puts the path at 108, with 105 pixels.
RemovalList::Parts RemovalList::parts(const Row& row, int width) const
{
    const QFontMetrics body(Theme::Fonts::body());
    const QFontMetrics mono(Theme::Fonts::metaMono());
    const int button = symbolSize + 4;
    Parts p;
    p.remove = QRect(width - button, (rowHeight - button) / 2, button, button);
    const int sizeWidth = textWidth(mono, row.size);
    p.size = QRect(p.remove.left() - rowPartGap - sizeWidth, 0, sizeWidth, rowHeight);
    // A long name gives way before the size: it is cut at its end.
    const int nameRoom = std::max(0, p.size.left() - pathToSize);
    p.name = QRect(0, 0, std::min(textWidth(body, row.name), nameRoom), rowHeight);
    // QRect::right() is the last pixel inside, hence the + 1. When the name takes all its room,
    // this lies past the limit and the path's width is clamped to 0.
    const int pathLeft = p.name.right() + 1 + rowPartGap;
    p.path = QRect(pathLeft, (rowHeight - mono.height()) / 2, std::max(0, p.size.left() - pathToSize - pathLeft),
                   mono.height());
    return p;
}

int RemovalList::rowAt(QPoint point) const
{
    const int y = point.y() + verticalScrollBar()->value();
    // A negative y has to be caught before the division, which rounds toward zero and would make
    // -5 / 24 row 0.
    if (y < 0 || point.x() < 0 || point.x() >= viewport()->width()) return -1;
    const int row = y / pitch;
    // The second test rejects the gap between rows: a content y of 23 is in row 0's pitch but past
    // its 22 pixels, while 25 is one pixel into row 1.
    if (row >= static_cast<int>(rows_.size()) || y - row * pitch >= rowHeight) return -1;
    return row;
}

QRect RemovalList::removeButton(int row) const
{
    if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
    const QRect button = parts(rows_[static_cast<std::size_t>(row)], viewport()->width())
                             .remove.translated(0, row * pitch - verticalScrollBar()->value());
    // Clipped to the viewport, so a button partly scrolled out takes clicks and shows its tooltip
    // only where it can be seen.
    return button.intersected(viewport()->rect());
}

int RemovalList::removeButtonAt(QPoint point) const
{
    const int row = rowAt(point);
    return row >= 0 && removeButton(row).contains(point) ? row : -1;
}

void RemovalList::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const int width = viewport()->width();
    const int top = verticalScrollBar()->value();
    const QRect dirty = event->rect();
    const QFont body = Theme::Fonts::body();
    const QFont mono = Theme::Fonts::metaMono();
    const QFontMetrics monoMetrics(mono);
    const int first = std::max(0, (top + dirty.top()) / pitch);
    // The last row is inclusive, as bottom() is a pixel inside the dirty area. With no rows it is
    // -1 and the loop doesn't run.
    const int last = std::min(static_cast<int>(rows_.size()) - 1, (top + dirty.bottom()) / pitch);
    for (int i = first; i <= last; ++i) {
        const Row& row = rows_[static_cast<std::size_t>(i)];
        // The local hides the method of the same name, so the call needs `this->`.
        const Parts parts = this->parts(row, width);
        p.save();
        p.translate(0, i * pitch - top);
        p.setFont(body);
        p.setPen(Theme::ink());
        p.drawText(parts.name, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(body).elidedText(row.name, Qt::ElideRight, parts.name.width()));
        p.setFont(mono);
        p.setPen(Theme::ink3());
        p.drawText(parts.path, Qt::AlignLeft | Qt::AlignVCenter,
                   monoMetrics.elidedText(row.shownPath, Qt::ElideMiddle, parts.path.width()));
        p.setPen(Theme::ink2());
        p.drawText(parts.size, Qt::AlignLeft | Qt::AlignVCenter, row.size);
        Glyph::paint(p, "xmark", QRectF(parts.remove).adjusted(2, 2, -2, -2), Theme::ink3());
        if (i == current_ && FocusRing::shown(*this))
            FocusRing::paint(p, QRectF(parts.remove).adjusted(-3, -3, 3, 3), 5);
        p.restore();
    }
}

void RemovalList::setCurrentRow(int row)
{
    // std::clamp needs its upper bound not to be below the lower one, and an empty list would give
    // it -1.
    if (rows_.empty()) return;
    current_ = std::clamp(row, 0, static_cast<int>(rows_.size()) - 1);
    // Only as far as needed to show the row.
    const int top = current_ * pitch;
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + rowHeight > bar->value() + viewport()->height())
        bar->setValue(top + rowHeight - viewport()->height());
    // Needed even when nothing scrolled, since the ring moves from one row to another.
    viewport()->update();
}

namespace {

bool pressesRemove(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Delete ||
           key == Qt::Key_Backspace;
}

}  // namespace

void RemovalList::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier && !rows_.empty()) {
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
            FocusRing::keyboardMoved(*this);
            // A step past either end is clamped, so the current row stays put. Returning here
            // keeps the base class from scrolling on the same key.
            setCurrentRow(current_ + (event->key() == Qt::Key_Down ? 1 : -1));
            return;
        }
        if (pressesRemove(event->key())) {
            // The model's change rebuilds the tray and this list with it.
            removal_.removeItem(rows_[static_cast<std::size_t>(current_)].path);
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void RemovalList::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Choosing the same row again scrolls it back into view if the wheel had moved it away, and
    // repaints it for the ring.
    setCurrentRow(current_);
}

void RemovalList::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

bool RemovalList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int row = removeButtonAt(help->pos());
        if (row >= 0) {
            // Given the button's rectangle, Qt hides the tip once the pointer leaves it, so it
            // doesn't linger over the next row.
            QToolTip::showText(help->globalPos(), QString::fromUtf8(removeHelp), viewport(), removeButton(row));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void RemovalList::mouseMoveEvent(QMouseEvent* event)
{
    const bool onButton = removeButtonAt(event->position().toPoint()) >= 0;
    if (onButton) {
        viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        viewport()->unsetCursor();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void RemovalList::mousePressEvent(QMouseEvent* event)
{
    // Any other button, or a press beside the remove buttons, stores -1, which also drops what an
    // earlier press left.
    pressed_ = event->button() == Qt::LeftButton ? removeButtonAt(event->position().toPoint()) : -1;
    if (pressed_ < 0) QAbstractScrollArea::mousePressEvent(event);
}

void RemovalList::mouseReleaseEvent(QMouseEvent* event)
{
    // A click: pressed and released on the same button, as a push button takes it.
    const int row = event->button() == Qt::LeftButton ? removeButtonAt(event->position().toPoint()) : -1;
    // The first test matters: a press and a release that both miss give -1 twice, which would
    // otherwise count as a match.
    const bool clicked = row >= 0 && row == pressed_;
    // Cleared before the model is told, so no member is touched after removeItem returns.
    pressed_ = -1;
    if (!clicked) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    // The model's change rebuilds the tray and this list with it.
    removal_.removeItem(rows_[static_cast<std::size_t>(row)].path);
}

}  // namespace lumetry

#include "moc_RemovalList.cpp"
