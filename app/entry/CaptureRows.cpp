// The capture's screens, one row each, in the order of the passes. A screen's
// own step fills in its row; rows stay in this order.
#include "app/entry/CaptureRows.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "app/history/HistoryCapture.h"
#include "app/history/HistoryFileModels.h"
#include "app/kit/AuroraSurface.h"
#include "app/kit/ConfirmSheet.h"
#include "app/kit/Theme.h"
#include "app/live/LiveModel.h"
#include "app/monitor/MonitorFixture.h"
#include "app/monitor/MonitorSections.h"
#include "app/section/HistoryFeed.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MenuBarLabel.h"
#include "app/shell/SettingsScreen.h"
#include "app/space/CleanerCapture.h"
#include "app/space/SpaceMapCapture.h"
#include "probe/WallClock.h"
#include "store/LocalCalendar.h"

namespace lumetry {
namespace {

// The three tray icons side by side on the grey of a light or dark menu bar.
class MenuBarStrip : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const double white = Theme::scheme() == Theme::Scheme::dark ? 0.16 : 0.93;
        p.fillRect(rect(), QColor::fromRgbF(float(white), float(white), float(white)));
        double x = 8;
        for (Health h : {Health::ok, Health::strain, Health::problem}) {
            p.save();
            p.translate(x, 8);
            MenuBarLabel::paint(p, h, Theme::scheme());
            p.restore();
            x += MenuBarLabel::width + 14;
        }
    }
};

// The settings of this user over the window's background. Without
// "--history-db" the capture opens no history; the settings still say what
// the application does with it.
QWidget* settings(const CaptureContext& c)
{
    auto* backdrop = new AuroraSurface;
    auto* layout = new QVBoxLayout(backdrop);
    layout->setContentsMargins(0, 0, 0, 0);
    SettingsServices services = SettingsServices::standard({.history = c.history, .renderOnly = true});
    services.historyKeptElsewhere = !c.historyFlag;
    layout->addWidget(new SettingsScreen(services));
    return backdrop;
}

// The models of the history file's images, made at launch by row 10.
HistoryFileModels* historyFile(const CaptureContext& c)
{
    const auto found = c.models.find("historyFile");
    return found == c.models.end() ? nullptr : static_cast<HistoryFileModels*>(found->second);
}

QWidget* window(LiveModel* live, HistoryFeed* history)
{
    if (!live) return nullptr;
    return new MainWindow({.live = live, .history = history, .renderOnly = true});
}

}  // namespace

const std::vector<CaptureRow>& captureRows()
{
    static const std::vector<CaptureRow> rows{
        // 1: the tray icons.
        {.prefix = "menubar-", .size = {110, 32}, .make = [](const CaptureContext&) { return new MenuBarStrip; }},

        // 2: the panel of the live model. Without "--history-db" the capture
        // opens no history, which the application would; the panel says
        // nothing of it then.
        {.prefix = "panel-",
         .size = {288, 640},
         .make =
             [](const CaptureContext& c) {
                 return MonitorSections::capturedPanel(c.live, c.historyFlag ? c.history : nullptr);
             }},

        // 3: the main window of the live model.
        {.prefix = "window-",
         .size = {1180, 726},
         .make = [](const CaptureContext& c) { return window(c.live, c.history); }},

        // 4: the main window of the monitor sample.
        {.prefix = "monitor-fixture-",
         .size = {1180, 726},
         .make = [](const CaptureContext& c) { return window(c.fixture, c.history); },
         .prepare =
             [](CaptureContext& c) {
                 c.fixture = MonitorFixture::model(Date{c.now}).release();
                 c.fixture->setParent(c.owner);
             }},

        // 5, 6: the panel of the monitor sample, at its full and its fitted height.
        {.prefix = "panel-fixture-",
         .size = {288, 640},
         .make = [](const CaptureContext& c) { return MonitorSections::capturedPanel(c.fixture); }},
        {.prefix = "panel-fitted-",
         .size = {288, 1},
         .fitted = true,
         .make = [](const CaptureContext& c) { return MonitorSections::capturedPanel(c.fixture); }},

        // 7: history with its inspector.
        {.prefix = "history-",
         .size = {1180, 900},
         .make =
             [](const CaptureContext&) {
                 return HistoryCapture::historySample(WallClock::now(), LocalCalendar::current());
             }},

        // 8: quick clean.
        {.prefix = "cleaner-",
         .size = {1180, 726},
         .make = [](const CaptureContext&) { return CleanerCapture::sample(); }},

        // 9: the weekly report.
        {.prefix = "report-",
         .size = {1180, 900},
         .make =
             [](const CaptureContext&) {
                 return HistoryCapture::reportSample(WallClock::now(), LocalCalendar::current());
             }},

        // 10-12: history, day and week, and the report of "--history-db".
        // The reads start at launch; four seconds later each history model picks
        // two minutes into its latest memory slow period.
        {.prefix = "history-file-24h-",
         .size = {1180, 900},
         .onlyWithHistory = true,
         .make = [](const CaptureContext& c) -> QWidget* {
             HistoryFileModels* models = historyFile(c);
             if (!models) return nullptr;
             return HistoryCapture::historyOf(models->day(), WallClock::now(), LocalCalendar::current());
         },
         .prepare =
             [](CaptureContext& c) {
                 if (!c.history || !c.owner) return;
                 auto* models =
                     new HistoryFileModels(c.history->recorder(), LocalCalendar::current(), WallClock::now, c.owner);
                 c.models["historyFile"] = models;
                 models->start();
                 QTimer::singleShot(4000, models, [models] { models->pickMoments(); });
             }},
        {.prefix = "history-file-7d-",
         .size = {1180, 900},
         .onlyWithHistory = true,
         .make = [](const CaptureContext& c) -> QWidget* {
             HistoryFileModels* models = historyFile(c);
             if (!models) return nullptr;
             return HistoryCapture::historyOf(models->week(), WallClock::now(), LocalCalendar::current());
         }},
        {.prefix = "report-file-",
         .size = {1180, 900},
         .onlyWithHistory = true,
         .make = [](const CaptureContext& c) -> QWidget* {
             HistoryFileModels* models = historyFile(c);
             return models ? HistoryCapture::reportOf(models->report()) : nullptr;
         }},

        // 13: alerts.
        {.prefix = "alerts-",
         .size = {1180, 726},
         .make =
             [](const CaptureContext&) {
                 return HistoryCapture::alertsSample(WallClock::now(), LocalCalendar::current());
             }},

        // 14: settings and the question before clearing history.
        {.prefix = "settings-", .size = {1180, 1700}, .make = [](const CaptureContext& c) { return settings(c); }},
        {.prefix = "clear-history-",
         .size = {ConfirmSheet::sheetWidth, 1},
         .fitted = true,
         .make = [](const CaptureContext&) { return SettingsScreen::clearQuestion(); }},

        // 16-21: the space map: list, delete list, hover, app data, rings, project.
        {.prefix = "space-map-",
         .size = {1180, 726},
         .make = [](const CaptureContext& c) { return SpaceMapCapture::map(Date{c.now}); }},
        {.prefix = "space-map-tray-",
         .size = {1180, 726},
         .make = [](const CaptureContext& c) { return SpaceMapCapture::tray(Date{c.now}); }},
        {.prefix = "space-map-hover-",
         .size = {1180, 726},
         .make = [](const CaptureContext& c) { return SpaceMapCapture::hover(Date{c.now}); }},
        {.prefix = "space-map-appdata-",
         .size = {1000, 726},
         .make = [](const CaptureContext& c) { return SpaceMapCapture::appData(Date{c.now}); }},
        {.prefix = "space-map-rings-",
         .size = {1180, 726},
         .make = [](const CaptureContext& c) { return SpaceMapCapture::rings(Date{c.now}); }},
        {.prefix = "space-map-project-",
         .size = {1180, 1100},
         .make = [](const CaptureContext& c) { return SpaceMapCapture::project(Date{c.now}); }},

        // 22: the confirmation before moving the delete list to the Trash.
        {.prefix = "confirm-delete-",
         .size = {420, 380},
         .make = [](const CaptureContext& c) { return SpaceMapCapture::confirm(Date{c.now}); }},
    };
    return rows;
}

}  // namespace lumetry
