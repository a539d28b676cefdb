/*
 * Keeps the alerts last read and the ids to show as unread during this visit. Reads go through the
 * recorder and come back later through a callback, which replaces the rows, adds to the unread ids
 * and emits changed().
 */
#include "app/history/AlertsModel.h"

#include <QPointer>

#include "store/HistoryRecorder.h"

namespace lumetry {

AlertsModel::AlertsModel(std::shared_ptr<HistoryRecorder> recorder, QObject* parent)
    : QObject(parent), recorder_(std::move(recorder))
{}

AlertsModel::AlertsModel(std::vector<AlertRow> rows, std::set<std::int64_t> unread, QObject* parent)
    : QObject(parent), rows_(std::move(rows)), unreadAtOpen_(std::move(unread)), loaded_(true)
{}

// Last visit's marks go at once, with a signal, while the old rows stay until the new read
// arrives.
void AlertsModel::open(bool marksRead)
{
    if (!recorder_) return;
    unreadAtOpen_.clear();
    emit changed();
    load();
    // Queued behind the read, so the read still sees this visit's unread rows.
    if (marksRead) recorder_->markAlertsRead();
}

// Unlike open(), this keeps the marks gathered so far, so alerts seen earlier in the visit stay
// marked.
void AlertsModel::refresh(bool marksRead)
{
    if (!recorder_) return;
    load();
    if (marksRead) recorder_->markAlertsRead();
}

void AlertsModel::unreadChanged(std::int64_t unread, bool marksRead)
{
    if (unread >= 1) refresh(marksRead);
}

void AlertsModel::load()
{
    // The model may be destroyed before the result comes; the guarded pointer is then null and the
    // callback does nothing.
    QPointer<AlertsModel> self(this);
    recorder_->read<std::vector<AlertRow>>([](HistoryStore& store) { return store.alerts(limit); },
                                           [self](HistoryResult<std::vector<AlertRow>> result) {
                                               // A failed read leaves the rows, the marks and
                                               // loaded_ as they were, and nothing is signalled.
                                               if (!self || !result.ok()) return;
                                               self->rows_ = result.value();
                                               for (const AlertRow& row : self->rows_) {
                                                   // Ids are added, never replaced: an alert unread at
                                                   // the first read and stored as read by the second
                                                   // keeps its mark.
                                                   if (!row.read && row.id) self->unreadAtOpen_.insert(*row.id);
                                               }
                                               self->loaded_ = true;
                                               emit self->changed();
                                           });
}

}  // namespace lumetry

#include "moc_AlertsModel.cpp"
