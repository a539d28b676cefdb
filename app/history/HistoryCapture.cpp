/*
 * Builds ready-made views of the history, report and alerts screens, each on the window's
 * background. The clocks passed in are frozen at `now`, and reading on show is turned off before a
 * view is returned, so showing it starts no read. Sample views own their models, while views of a
 * caller's model only point to it.
 */
#include "app/history/HistoryCapture.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/history/AlertsFixture.h"
#include "app/history/AlertsScreen.h"
#include "app/history/HistoryFixture.h"
#include "app/history/HistoryInspector.h"
#include "app/history/HistoryScreen.h"
#include "app/history/ReportFixture.h"
#include "app/history/ReportScreen.h"
#include "app/kit/AuroraSurface.h"
#include "app/live/Notifier.h"

namespace lumetry {

namespace {

// The window's background behind one screen, or a screen and its inspector.
class Backdrop : public QWidget {
public:
    Backdrop()
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    // The constructor installs a QHBoxLayout, which is what makes this cast valid; it must change
    // if the layout does.
    void add(QWidget* view, int stretch) { static_cast<QHBoxLayout*>(layout())->addWidget(view, stretch); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        AuroraSurface::paint(painter, QRectF(rect()));
    }
};

constexpr ShellContext wide{.size = ShellSize::wide, .width = 1180};

QWidget* historyView(HistoryModel* screenModel, HistoryModel* inspectorModel, Date now, const Calendar& calendar)
{
    auto* backdrop = new Backdrop;
    auto* screen = new HistoryScreen(screenModel, calendar, [now] { return now; });
    screen->setReadsOnShow(false);
    screen->setFailure(std::nullopt);
    screen->setRevision(0);
    screen->setShellContext(wide);
    // Stretch 1 against the inspector's 0 gives the screen the spare width.
    backdrop->add(screen, 1);
    backdrop->add(new HistoryInspector(inspectorModel, calendar, [now] { return now; }), 0);
    return backdrop;
}

QWidget* reportView(ReportModel* model, const std::vector<std::string>& tips)
{
    auto* backdrop = new Backdrop;
    auto* screen = new ReportScreen(model);
    screen->setReadsOnShow(false);
    screen->setRevision(0);
    // Tips are passed in by the caller, so the view doesn't depend on the state of the machine at
    // that moment.
    screen->setLiveTips(tips);
    screen->setShellContext(wide);
    backdrop->add(screen, 1);
    return backdrop;
}

}  // namespace

namespace HistoryCapture {

QWidget* historySample(Date now, const Calendar& calendar)
{
    // The screen and the inspector each get a model of their own, built from the same `now`.
    std::unique_ptr<HistoryModel> screenModel = HistoryFixture::model(now);
    std::unique_ptr<HistoryModel> inspectorModel = HistoryFixture::model(now);
    QWidget* view = historyView(screenModel.get(), inspectorModel.get(), now, calendar);
    // The models are released only once the view exists to take them. As its children they are
    // deleted with it, so the caller has just the returned widget to own.
    screenModel.release()->setParent(view);
    inspectorModel.release()->setParent(view);
    return view;
}

QWidget* reportSample(Date now, const Calendar& calendar)
{
    std::unique_ptr<ReportModel> model = ReportFixture::model(now, calendar);
    QWidget* view = reportView(model.get(), {lowPowerTip});
    model.release()->setParent(view);
    return view;
}

QWidget* alertsSample(Date now, const Calendar& calendar)
{
    std::unique_ptr<AlertsModel> model = AlertsFixture::model(now);
    auto* backdrop = new Backdrop;
    // marksRead is true but has no effect: the screen doesn't read on show, and the sample model
    // has no recorder to mark anything.
    auto* screen = new AlertsScreen(model.get(), calendar, true, [now] { return now; });
    screen->setReadsOnShow(false);
    screen->setSendsNotifications(Notifier::shared().installed());
    // The first count only sets the baseline, so this reads nothing.
    screen->setUnread(0);
    screen->setShellContext(wide);
    backdrop->add(screen, 1);
    model.release()->setParent(backdrop);
    return backdrop;
}

// Screen and inspector share the caller's model here, unlike in the sample. It isn't parented to
// the view, so the caller keeps it and must let it outlive the view.
QWidget* historyOf(HistoryModel& model, Date now, const Calendar& calendar)
{
    return historyView(&model, &model, now, calendar);
}

// The model stays with the caller here too, and no live tips are shown.
QWidget* reportOf(ReportModel& model) { return reportView(&model, {}); }

}  // namespace HistoryCapture

}  // namespace lumetry
