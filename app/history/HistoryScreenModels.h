#pragma once

#include <QObject>

#include "app/history/AlertsModel.h"
#include "app/history/HistoryModel.h"
#include "app/history/ReportModel.h"

namespace lumetry {

class HistoryFeed;

// The history, alerts and report models of the main window, made once per
// history feed and kept with it, so that leaving a section and coming back
// shows what was read before while the new read runs.
class HistoryScreenModels : public QObject {
    Q_OBJECT
public:
    // The feed's models, made on first use.
    static HistoryScreenModels& of(HistoryFeed& feed);

    HistoryModel& history() { return *history_; }
    AlertsModel& alerts() { return *alerts_; }
    ReportModel& report() { return *report_; }

private:
    explicit HistoryScreenModels(HistoryFeed& feed);

    HistoryModel* history_;
    AlertsModel* alerts_;
    ReportModel* report_;
};

}  // namespace lumetry
