#include "app/monitor/MonitorListView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "app/kit/AppIconResolver.h"
#include "app/kit/ContextMenu.h"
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
    setFocusPolicy(Qt::NoFocus);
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
    QPainter p(viewport());
    MonitorRowDelegate::paintHeader(p, QRect(0, y, viewport()->width(), h), model_.row(pinned));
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
    const QModelIndex at = indexAt(event->pos());
    if (!at.isValid() || model_.row(at.row()).kind != MonitorRow::Kind::app) return;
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
    menu.exec(event->globalPos());
}

}  // namespace lumetry

#include "moc_MonitorListView.cpp"
