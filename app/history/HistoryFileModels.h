#pragma once

#include <QObject>

#include <memory>

#include "app/history/HistoryModel.h"
#include "app/history/ReportModel.h"
#include "core/history/Calendar.h"

namespace lumetry {

class HistoryRecorder;

// What the capture shows of the history file itself: a day model, a week
// model and a report model, all reading through the recorder.
class HistoryFileModels : public QObject {
    Q_OBJECT
public:
    HistoryFileModels(std::shared_ptr<HistoryRecorder> recorder, Calendar calendar,
                      HistoryModel::Clock now = WallClock::now, QObject* parent = nullptr);

    // Starts the three reads: the day, the week and the report.
    void start();
    // Picks, on each history model, two minutes into its latest memory slow period.
    void pickMoments();
    // Selects two minutes into the model's latest memory slow period, if any.
    static void pickMemoryMoment(HistoryModel& model);

    HistoryModel& day() { return *day_; }
    HistoryModel& week() { return *week_; }
    ReportModel& report() { return *report_; }

private:
    HistoryModel* day_;
    HistoryModel* week_;
    ReportModel* report_;
};

}  // namespace lumetry
