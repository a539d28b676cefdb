#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/history/CalendarSource.h"
#include "core/base/Date.h"
#include "core/history/Calendar.h"
#include "core/history/DayRow.h"
#include "core/history/HistoryReport.h"

namespace lumetry {

class HistoryRecorder;

// The weekly report: the day rows of the last two weeks, read through the
// recorder and built into a report on the main thread.
class ReportModel : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<Date()>;

    // "Now" and the calendar are taken at every reload.
    ReportModel(std::shared_ptr<HistoryRecorder> recorder, CalendarSource calendar, Clock now,
                QObject* parent = nullptr);
    ReportModel(std::shared_ptr<HistoryRecorder> recorder, Calendar calendar, Clock now, QObject* parent = nullptr);
    // A report of sample rows as of `now`; no recorder, never reads.
    ReportModel(const std::vector<DayRow>& days, Date now, Calendar calendar, QObject* parent = nullptr);

    const std::optional<HistoryReport>& report() const { return report_; }
    bool loaded() const { return loaded_; }
    Date lastReload() const { return lastReload_; }

    void reload();
    // On a new recorder revision: reads again when the last request is a minute old.
    void revisionChanged();

    static constexpr double reloadWait = 60;

signals:
    void changed();

private:
    std::shared_ptr<HistoryRecorder> recorder_;
    CalendarSource calendar_;
    Clock now_;
    std::optional<HistoryReport> report_;
    bool loaded_ = false;
    Date lastReload_;
};

}  // namespace lumetry
