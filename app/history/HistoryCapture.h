#pragma once

#include <memory>

#include "core/base/Date.h"
#include "core/history/Calendar.h"

class QObject;
class QWidget;

namespace lumetry {

class HistoryModel;
class ReportModel;

// The history, report and alerts images of the screenshot capture: each
// function builds a new view, laid out wide on the window's background, that
// owns everything it shows and never reads or writes anything by being shown.
namespace HistoryCapture {

inline constexpr const char* lowPowerTip = "Power saver is on, which caps speed";

// The history screen beside its inspector, each on its own sample model.
QWidget* historySample(Date now, const Calendar& calendar);
QWidget* reportSample(Date now, const Calendar& calendar);
QWidget* alertsSample(Date now, const Calendar& calendar);
// The history screen and its inspector on one model that reads the history file.
QWidget* historyOf(HistoryModel& model, Date now, const Calendar& calendar);
QWidget* reportOf(ReportModel& model);

}  // namespace HistoryCapture

}  // namespace lumetry
