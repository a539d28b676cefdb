/*
 * Keeps one set of models per history feed by using the feed's own QObject children as the lookup
 * table.
 */
#include "app/history/HistoryScreenModels.h"

#include "app/section/HistoryFeed.h"
#include "probe/WallClock.h"
#include "store/LocalCalendar.h"

namespace lumetry {

HistoryScreenModels& HistoryScreenModels::of(HistoryFeed& feed)
{
    if (auto* models = feed.findChild<HistoryScreenModels*>(QString(), Qt::FindDirectChildrenOnly)) return *models;
    // Not a leak: the constructor passes the feed as QObject parent, so the next call finds it and
    // the feed deletes it.
    return *new HistoryScreenModels(feed);
}

HistoryScreenModels::HistoryScreenModels(HistoryFeed& feed) : QObject(&feed)
{
    history_ = new HistoryModel(feed.recorder(), WallClock::now, this);
    alerts_ = new AlertsModel(feed.recorder(), this);
    report_ = new ReportModel(feed.recorder(), CalendarSource(LocalCalendar::current), WallClock::now, this);
}

}  // namespace lumetry

#include "moc_HistoryScreenModels.cpp"
