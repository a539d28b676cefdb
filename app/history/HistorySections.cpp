/*
 * Builds the history widgets from a SectionContext, taking their models from the set shared
 * through the feed, so a rebuilt screen finds the earlier data. Each of the three screens is then
 * tied to the feed by `follow`, which pushes the failure text and either the revision or the
 * unread count into it. The inspector gets only the model and the calendar. Without a feed every
 * builder returns null, which the caller has to expect.
 */
#include "app/history/HistorySections.h"

#include <QPointer>

#include "app/history/AlertsScreen.h"
#include "app/history/HistoryInspector.h"
#include "app/history/HistoryScreen.h"
#include "app/history/HistoryScreenModels.h"
#include "app/history/ReportScreen.h"
#include "app/live/LiveModel.h"
#include "app/live/Notifier.h"
#include "app/section/HistoryFeed.h"
#include "app/section/SectionContext.h"
#include "store/LocalCalendar.h"

namespace lumetry {

namespace {

std::optional<std::string> failureOf(const HistoryFeed& feed)
{
    if (const std::optional<QString> failure = feed.failure()) return failure->toStdString();
    return std::nullopt;
}

// Calls `sync` now and whenever the feed publishes, for as long as `screen` lives.
template <class Sync>
void follow(HistoryFeed* feed, QWidget* screen, Sync sync)
{
    // Run once before connecting, so a failure or revision the feed already holds reaches the
    // screen without waiting for the next signal.
    sync();
    // The screen is the connection's context object: Qt drops the connection when it is destroyed,
    // so the raw `screen` pointer captured in `sync` is not used after that.
    QObject::connect(feed, &HistoryFeed::changed, screen, sync);
}

std::vector<std::string> tipsOf(const LiveModel* live)
{
    std::vector<std::string> tips;
    // No live model and no verdict yet both give an empty list.
    if (live && live->verdict())
        for (const Tip& tip : live->verdict()->tips) tips.push_back(tip.text());
    return tips;
}

}  // namespace

namespace HistorySections {

QWidget* history(const SectionContext& context)
{
    if (!context.history) return nullptr;
    HistoryFeed* feed = context.history;
    auto* screen = new HistoryScreen(&HistoryScreenModels::of(*feed).history(), CalendarSource(LocalCalendar::current));
    screen->setReadsOnShow(!context.renderOnly);
    // This first revision is only the screen's baseline; later ones can lead to a read.
    follow(feed, screen, [screen, feed] {
        screen->setFailure(failureOf(*feed));
        screen->setRevision(feed->revision());
    });
    return screen;
}

QWidget* historyInspector(const SectionContext& context)
{
    // Checked once, when the inspector is built: with a failure there is none, while the screens
    // are still built and show the failure text.
    if (!context.history || context.history->failure()) return nullptr;
    return new HistoryInspector(&HistoryScreenModels::of(*context.history).history(),
                                CalendarSource(LocalCalendar::current));
}

QWidget* alerts(const SectionContext& context)
{
    if (!context.history) return nullptr;
    HistoryFeed* feed = context.history;
    auto* screen = new AlertsScreen(&HistoryScreenModels::of(*feed).alerts(), CalendarSource(LocalCalendar::current));
    screen->setReadsOnShow(!context.renderOnly);
    screen->setSendsNotifications(Notifier::shared().installed());
    follow(feed, screen, [screen, feed] {
        screen->setFailure(failureOf(*feed));
        screen->setUnread(feed->unreadAlerts());
    });
    return screen;
}

QWidget* report(const SectionContext& context)
{
    if (!context.history) return nullptr;
    HistoryFeed* feed = context.history;
    auto* screen = new ReportScreen(&HistoryScreenModels::of(*feed).report());
    screen->setReadsOnShow(!context.renderOnly);
    follow(feed, screen, [screen, feed] {
        screen->setFailure(failureOf(*feed));
        screen->setRevision(feed->revision());
    });
    if (LiveModel* live = context.live) {
        // The live model may go before the screen does. The QPointer then turns null, and `tipsOf`
        // answers with no tips instead of reading a deleted object.
        QPointer<LiveModel> weak(live);
        auto tips = [screen, weak] { screen->setLiveTips(tipsOf(weak)); };
        tips();
        QObject::connect(live, &LiveModel::verdictChanged, screen, tips);
    }
    return screen;
}

}  // namespace HistorySections

}  // namespace lumetry
