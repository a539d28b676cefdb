#include "app/monitor/MonitorListView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

#include "app/kit/AppIconResolver.h"
#include "app/kit/ContextMenu.h"
#include "app/kit/FocusRing.h"
#include "app/kit/KeyboardInput.h"
#include "app/live/AppIcons.h"
#include "app/monitor/AppQuitter.h"
#include "app/monitor/MonitorListModel.h"
#include "app/monitor/MonitorRowDelegate.h"
#include "app/monitor/MonitorText.h"

namespace lumetry {

MonitorListView::MonitorListView(MonitorListModel& model, AppQuitter& quitter, QWidget* parent)
    : QListView(parent), model_(model), quitter_(quitter), delegate_(new MonitorRowDelegate(this))
{
    setModel(&model_);
    setItemDelegate(delegate_);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    // Transparent without a style sheet: a sheet hands the scroll bar a
    // palette of its own, which a later change of scheme doesn't reach.
    setAutoFillBackground(false);

    // Icons are looked up off the main thread once per identity; the row
    // shows its monogram until the answer comes.
    QPointer<QWidget> port = viewport();
    delegate_->setIconSource([this, port](const QString& identity) -> std::optional<QImage> {
        AppIconResolver& resolver = AppIcons::shared();
        const AppIconResolver::CacheState state = resolver.peek(identity);
        if (state.cached) return state.icon;
        if (asked_.insert(identity).second) {
            resolver.icon(identity, this, [port](std::optional<QImage>) {
                if (port) port->update();
            });
        }
        return std::nullopt;
    });
}

int MonitorListView::pinnedHeaderRow() const
{
    const QModelIndex top = indexAt(QPoint(1, 0));
    if (!top.isValid()) return -1;
    for (int r = top.row(); r >= 0; --r) {
        if (model_.row(r).kind == MonitorRow::Kind::header) return r;
    }
    return -1;
}

void MonitorListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    if (!topLeft.isValid() || !bottomRight.isValid()) return QListView::dataChanged(topLeft, bottomRight, roles);
    // A row's height follows its kind, which a changed row keeps: each row is
    // repainted where it is. QListView would lay every row out again and
    // repaint the whole viewport, as QAbstractItemView does for a range.
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const QModelIndex row = model_.index(r);
        QAbstractItemView::dataChanged(row, row, roles);
    }
    // The pinned header is drawn at the top, away from its own row.
    const int pinned = pinnedHeaderRow();
    if (pinned >= topLeft.row() && pinned <= bottomRight.row())
        viewport()->update(0, 0, viewport()->width(), visualRect(model_.index(pinned)).height());
}

void MonitorListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    QPainter p(viewport());
    if (FocusRing::shown(*this) && isApp(currentIndex().row()))
        FocusRing::paint(p, QRectF(visualRect(currentIndex())).adjusted(2, 1, -2, -1), 6);
    const int pinned = pinnedHeaderRow();
    if (pinned < 0) return;
    const QRect own = visualRect(model_.index(pinned));
    if (own.top() >= 0) return;  // in its place already
    const int h = own.height();
    int y = 0;
    // The next header pushes the pinned one up as it arrives.
    for (int r = pinned + 1; r < model_.rowCount(); ++r) {
        if (model_.row(r).kind != MonitorRow::Kind::header) continue;
        const QRect next = visualRect(model_.index(r));
        if (next.top() < h) y = next.top() - h;
        break;
    }
    MonitorRowDelegate::paintHeader(p, QRect(0, y, viewport()->width(), h), model_.row(pinned));
}

bool MonitorListView::isApp(int row) const
{
    return row >= 0 && row < model_.rowCount() && model_.row(row).kind == MonitorRow::Kind::app;
}

int MonitorListView::appRow(int from, int steps) const
{
    const int step = steps < 0 ? -1 : 1;
    int found = -1;
    for (int r = from + step, left = std::abs(steps); r >= 0 && r < model_.rowCount() && left > 0; r += step) {
        if (!isApp(r)) continue;
        found = r;
        --left;
    }
    return found;
}

int MonitorListView::appRowsPerPage() const
{
    return std::max(1, viewport()->height() / MonitorRowDelegate::height(MonitorRow::Kind::app) - 1);
}

void MonitorListView::moveTo(int row)
{
    if (!isApp(row)) return;
    const QModelIndex index = model_.index(row);
    setCurrentIndex(index);
    reveal(index);
    viewport()->update();
    emit appClicked(model_.row(row).app.id);
}

void MonitorListView::reveal(const QModelIndex& index)
{
    scrollTo(index);
    // Scrolled up to it, the row would lie under the pinned header.
    const int header = MonitorRowDelegate::height(MonitorRow::Kind::header);
    const QRect at = visualRect(index);
    if (at.top() < header) verticalScrollBar()->setValue(verticalScrollBar()->value() - (header - at.top()));
}

void MonitorListView::keyPressEvent(QKeyEvent* event)
{
    const int current = currentIndex().row();
    const int rows = model_.rowCount();
    int target = -2;
    switch (event->key()) {
        case Qt::Key_Down:
            // From a header or nothing, the first app below; else the next app.
            target = appRow(current < 0 ? -1 : current, 1);
            break;
        case Qt::Key_Up: target = appRow(current < 0 ? rows : current, -1); break;
        case Qt::Key_Home: target = appRow(-1, 1); break;
        case Qt::Key_End: target = appRow(rows, -1); break;
        case Qt::Key_PageDown: target = appRow(current < 0 ? -1 : current, appRowsPerPage()); break;
        case Qt::Key_PageUp: target = appRow(current < 0 ? rows : current, -appRowsPerPage()); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (isApp(current)) emit appOpened(model_.row(current).app.id);
            return;
        case Qt::Key_Left:
        case Qt::Key_Right: event->ignore(); return;
        default: QListView::keyPressEvent(event); return;
    }
    // At either end the keyboard stays where it is.
    if (target >= 0) {
        FocusRing::keyboardMoved(*this);
        moveTo(target);
    }
}

void MonitorListView::focusInEvent(QFocusEvent* event)
{
    // The keyboard arrives at the selected app (or the first), never at a
    // header. A click picks its own row, and nothing may scroll under it.
    if (event->reason() != Qt::MouseFocusReason && !isApp(currentIndex().row())) {
        int selected = -1;
        for (int r = 0; r < model_.rowCount() && selected < 0; ++r)
            if (isApp(r) && model_.row(r).selected) selected = r;
        if (selected < 0) selected = appRow(-1, 1);
        if (selected >= 0) setCurrentIndex(model_.index(selected));
    }
    QListView::focusInEvent(event);
}

void MonitorListView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!at.isValid()) return;
    const MonitorRow& row = model_.row(at.row());
    if (row.kind == MonitorRow::Kind::app) emit appClicked(row.app.id);
}

void MonitorListView::contextMenuEvent(QContextMenuEvent* event)
{
    // Asked by the keyboard (the Menu key, Shift+F10), the menu is the current
    // app's, at its row; asked by the pointer, the row under it.
    const bool byKey = KeyboardInput::asksByKey(*event);
    const QModelIndex at = byKey ? currentIndex() : indexAt(event->pos());
    if (!at.isValid() || model_.row(at.row()).kind != MonitorRow::Kind::app) return;
    if (byKey) reveal(at);
    const QPoint place = byKey ? KeyboardInput::menuPlace(*viewport(), visualRect(at)) : event->globalPos();
    const AppUsage app = model_.row(at.row()).app;
    const std::vector<MonitorText::MenuEntry> entries = MonitorText::quitMenu(app, quitter_.ownPID());
    if (entries.empty()) return;
    // The menu stays open while readings go on: the quitter takes the app
    // from the list as it is at the click, not from this copy.
    const AppQuitter::Reading current =
        [model = QPointer<MonitorListModel>(&model_)](const std::string& appID) -> std::optional<AppUsage> {
        const int found = model ? model->rowOfApp(appID) : -1;
        if (found < 0) return std::nullopt;
        return model->row(found).app;
    };
    ContextMenu menu(this);
    for (const MonitorText::MenuEntry& entry : entries) {
        // An "&" in a name is text, not a keyboard mnemonic.
        menu.add(
            QString::fromStdString(entry.title).replace("&", "&&"),
            [quitter = &quitter_, app, force = entry.force, current] { quitter->confirmAndQuit(app, force, current); });
    }
    menu.exec(place);
}

}  // namespace lumetry

#include "moc_MonitorListView.cpp"
