#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "core/history/AlertRow.h"

namespace lumetry {

class HistoryRecorder;

// The alerts list: the newest stored alerts and the ids that were unread at
// some read since the section was last opened, so a visit keeps its unread
// marks after the recorder has marked everything read. Lives on the main thread.
class AlertsModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t limit = 300;

    explicit AlertsModel(std::shared_ptr<HistoryRecorder> recorder, QObject* parent = nullptr);
    // Sample rows and unread ids; no recorder, never reads.
    AlertsModel(std::vector<AlertRow> rows, std::set<std::int64_t> unread, QObject* parent = nullptr);

    const std::vector<AlertRow>& rows() const { return rows_; }
    const std::set<std::int64_t>& unreadAtOpen() const { return unreadAtOpen_; }
    bool loaded() const { return loaded_; }
    bool isUnread(const AlertRow& row) const { return row.id && unreadAtOpen_.count(*row.id) > 0; }

    // The section came on screen: forget last visit's marks, read, then mark read.
    void open(bool marksRead);
    // New unread alerts while the section is shown.
    void refresh(bool marksRead);
    // The recorder's unread count changed: a count of one or more reads again.
    void unreadChanged(std::int64_t unread, bool marksRead);

signals:
    void changed();

private:
    void load();

    std::shared_ptr<HistoryRecorder> recorder_;
    std::vector<AlertRow> rows_;
    std::set<std::int64_t> unreadAtOpen_;
    bool loaded_ = false;
};

}  // namespace lumetry
