/*
 * Reads day rows through the recorder, builds the report from them and emits `changed`. A model
 * made from ready rows has its report at once and no recorder, so reloading does nothing there.
 */
#include "app/history/ReportModel.h"

#include <QPointer>

#include <limits>

#include "core/history/ReportBuilder.h"
#include "store/HistoryRecorder.h"

namespace lumetry {

namespace {
// So far back that the first revision passes the `reloadWait` test.
constexpr Date neverReloaded{std::numeric_limits<double>::lowest()};
}

ReportModel::ReportModel(std::shared_ptr<HistoryRecorder> recorder, Calendar calendar, Clock now, QObject* parent)
    : ReportModel(std::move(recorder), fixedCalendar(calendar), std::move(now), parent)
{}

ReportModel::ReportModel(std::shared_ptr<HistoryRecorder> recorder, CalendarSource calendar, Clock now, QObject* parent)
    : QObject(parent),
      recorder_(std::move(recorder)),
      calendar_(std::move(calendar)),
      now_(std::move(now)),
      lastReload_(neverReloaded)
{}

ReportModel::ReportModel(const std::vector<DayRow>& days, Date now, Calendar calendar, QObject* parent)
    : QObject(parent), calendar_(fixedCalendar(calendar)), lastReload_(neverReloaded)
{
    report_ = ReportBuilder::build(days, now, calendar);
    loaded_ = true;
}

void ReportModel::reload()
{
    if (!recorder_) return;
    const Date now = now_();
    // Set when the read starts, not when it succeeds, so failed reads are throttled too.
    lastReload_ = now;
    const Calendar calendar = calendar_();
    // With `now` on the 20th, the keys asked for run from the 6th to the 20th.
    const Date start = calendar.addingDays(now, -14).value_or(now);
    const std::string from = DayRow::key(start, calendar);
    const std::string through = DayRow::key(now, calendar);
    // The model may be deleted before the answer comes, so the callback holds it weakly. It reuses
    // this call's `now` and calendar, so a read that crosses midnight is still summed for the days
    // it asked for.
    QPointer<ReportModel> self(this);
    recorder_->read<std::vector<DayRow>>([from, through](HistoryStore& store) { return store.days(from, through); },
                                         [self, now, calendar](HistoryResult<std::vector<DayRow>> result) {
                                             // A failed read leaves the last report in place and
                                             // emits nothing.
                                             if (!self || !result.ok()) return;
                                             self->report_ = ReportBuilder::build(result.value(), now, calendar);
                                             self->loaded_ = true;
                                             emit self->changed();
                                         });
}

void ReportModel::revisionChanged()
{
    // The recorder is tested first because a model made from ready rows has no clock to call.
    if (recorder_ && now_() - lastReload_ >= reloadWait) reload();
}

}  // namespace lumetry

#include "moc_ReportModel.cpp"
